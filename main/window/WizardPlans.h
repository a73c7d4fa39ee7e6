#pragma once
// The plans, the tool tables and the commands on them, as the wizard's pages reach them through the window, and
// a computation the user stops. The window implements it.

class TMachiningList;
class TPlanCommands;
class TToolOffsets;

class TWizardPlans {
public:
  virtual ~TWizardPlans() = default;

  virtual TMachiningList& Plans() = 0;
  virtual TToolOffsets& Tools() = 0;
  virtual TToolOffsets& ToolLibrary() = 0;
  virtual TPlanCommands& Commands() = 0;
  virtual void StopComputation() = 0;
};
