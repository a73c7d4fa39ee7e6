/*
 * Declares the tree that a macro program is checked and run from. Parents own their children
 * through unique pointers, while symbols are referred to by plain pointers. A tree is first
 * checked, which settles types and may put conversion nodes between parent and child, and is then
 * executed against a program's value stack. Operators share their checking and execution in a base
 * class and supply the work on single values through virtual methods. Statements use the result of
 * Execute to tell their parent whether to go on or unwind for a return.
 */
#pragma once
// The syntax tree of macro programs: one node class per construct. Each node type-checks itself against the
// environment (inserting conversion nodes where the language converts implicitly) and executes on a program's
// value stack.

#include <memory>
#include <vector>

#include "Macro/MacroList.h"
#include "Macro/MacroSymbol.h"
#include "Macro/MacroType.h"

// The environment and the program appear below only as references, so these declarations are
// enough and their headers are not needed here.
class CMacroEnvironment;
class CMacroProgram;
class CMacroNode;

using CMacroNodePtr = std::unique_ptr<CMacroNode>;
using CMacroNodeList = std::vector<CMacroNodePtr>;

// Common base of statements and expressions. It carries what both need: a source position for
// messages, a type and a height.
class CMacroNode {
public:
  // Virtual because nodes are destroyed through CMacroNodePtr, which knows only this base.
  virtual ~CMacroNode() = default;
  CMacroNode() = default;
  // Children have a single owner, so a node cannot be copied; a tree is handed on by moving its
  // pointer.
  CMacroNode(const CMacroNode&) = delete;
  CMacroNode& operator=(const CMacroNode&) = delete;

  // False means that the node cannot be declared. A variable node overrides this, and conversion
  // and assignment nodes pass the call on to the node they wrap.
  virtual bool DeclareLocal(const CMacroType&) { return false; }
  virtual bool DeclareGlobal(const CMacroType&) { return false; }
  // Not const, because checking can change the tree: Convert may put a new node where a child was,
  // so a pointer or reference to the old child should not be taken for the parent's direct child
  // afterwards.
  virtual bool Check(CMacroEnvironment& environment, const CMacroType& returnType) = 0;
  // Expressions leave one entry on the value stack and return true; statements return false after a return.
  virtual bool Execute(CMacroProgram& program);

  // Keeps the pointer and not a copy of the name, so the string must outlive the node and every
  // message that uses its position.
  void SetPosition(const CString* sourceName, int line, int column = 0) {
    sourceName_ = sourceName;
    line_ = line;
    column_ = column;
  }
  const CString* GetSourceName() const { return sourceName_; }
  int GetLine() const { return line_; }
  int GetColumn() const { return column_; }
  // Unset until SetType or a derived class gives the type.
  const CMacroType& GetType() const { return type_; }
  // Levels of expression nodes down to the deepest leaf; the parser bounds it, since checking, evaluating and
  // destroying a tree recurse once per level.
  int GetHeight() const { return height_; }
  // A node does not work out its own height; whoever builds the tree sets it. In a + b * c the
  // leaves have height 1, the product 2 and the sum 3.
  void SetHeight(int height) { height_ = height; }
  // The first type given wins.
  void SetType(const CMacroType& type) { if (type_.IsUnset()) type_ = type; }

  // Converts the child in `place` to `target` where the language allows it, inserting a conversion node with
  // this node's position; reports 4035 (and warning 4028 for real to int) at this node.
  bool Convert(CMacroEnvironment& environment, CMacroNodePtr& place, const CMacroType& target);
  // Takes a message number, such as the 4035 that Convert reports; ReportErrorText takes the text
  // itself.
  void ReportError(CMacroEnvironment& environment, int messageId) const;
  void ReportErrorText(CMacroEnvironment& environment, const CString& text) const;
  void ReportWarning(CMacroEnvironment& environment, int messageId) const;

  // The run-time error at this node's position.
  [[noreturn]] void RaiseRuntimeError() const;

protected:
  // Pushes an owned, empty, unsorted list of `base` and returns it; the run-time error when the base has no list.
  CMacroList& PushTemporary(CMacroProgram& program, int base) const;

  // Derived classes can write this directly, which bypasses the rule in SetType that the first
  // type wins.
  CMacroType type_;

private:
  // Not owned; null until SetPosition is called.
  const CString* sourceName_ = nullptr;
  int line_ = 0;
  int column_ = 0;
  // A fresh node counts as a leaf.
  int height_ = 1;
};

// A constant whose value is complete when the node is built. Value() lets other code read it
// without executing anything.
class CMacroLiteralNode : public CMacroNode {
public:
  explicit CMacroLiteralNode(std::unique_ptr<CMacroList> value);
  // The value already exists with its base, so there is nothing to verify and both parameters are
  // ignored.
  bool Check(CMacroEnvironment&, const CMacroType&) override { return true; }
  bool Execute(CMacroProgram& program) override;
  const CMacroList& Value() const { return *value_; }

private:
  std::unique_ptr<CMacroList> value_;
};

// A list written out in the source. Its elements are nodes and not finished values, so they have
// to be checked and executed, unlike the content of CMacroLiteralNode.
class CMacroLiteralListNode : public CMacroNode {
public:
  CMacroLiteralListNode(int base, CMacroNodeList elements);
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;

private:
  // The one element kind of the list, since a CMacroList cannot mix kinds.
  int base_;
  CMacroNodeList elements_;
};

// A use or a declaration of a variable. The node has only a pointer to the symbol, so the symbol
// must live as long as the node is checked or executed.
class CMacroVariableNode : public CMacroNode {
public:
  explicit CMacroVariableNode(CMacroSymbol* symbol) : symbol_(symbol) {}
  bool DeclareLocal(const CMacroType& type) override;
  bool DeclareGlobal(const CMacroType& type) override;
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;
  CMacroSymbol* Symbol() const { return symbol_; }
  // The parser said already that the declared name is taken: the check does not say it again.
  void MarkRedefinitionReported() { redefinitionReported_ = true; }

private:
  CMacroSymbol* symbol_;
  // Stops the same name clash from being reported twice, once by the parser and once by the check.
  bool redefinitionReported_ = false;
};

// A call by symbol, with the arguments owned in call order. Each argument sits in a CMacroNodePtr
// of its own, the form in which Convert can replace it.
class CMacroFunctionCallNode : public CMacroNode {
public:
  CMacroFunctionCallNode(CMacroSymbol* symbol, CMacroNodeList arguments) : symbol_(symbol), arguments_(std::move(arguments)) {}
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;

private:
  CMacroSymbol* symbol_;
  CMacroNodeList arguments_;
};

// Wraps an expression whose type differs from the one wanted. Convert inserts it at the position
// of the parent node, so an error raised here points at the construct that needed the conversion.
class CMacroConversionNode : public CMacroNode {
public:
  CMacroConversionNode(CMacroNodePtr operand, const CMacroType& target);
  // Passed through so that a variable can still be declared when a conversion surrounds it; the
  // base version would just return false.
  bool DeclareLocal(const CMacroType& type) override { return operand_->DeclareLocal(type); }
  bool DeclareGlobal(const CMacroType& type) override { return operand_->DeclareGlobal(type); }
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;

private:
  CMacroNodePtr operand_;
  CMacroType target_;
};

// Shared checking and execution for arithmetic on one operand. A subclass supplies the calculation
// for a single value, in a real and an int form.
class CMacroUnaryOperationNode : public CMacroNode {
public:
  explicit CMacroUnaryOperationNode(CMacroNodePtr operand) : operand_(std::move(operand)) {}
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;
  virtual double ApplyReal(double value) const = 0;
  virtual std::int32_t ApplyInt(std::int32_t value) const = 0;

protected:
  CMacroNodePtr operand_;
};

class CMacroMinusNode : public CMacroUnaryOperationNode {
public:
  using CMacroUnaryOperationNode::CMacroUnaryOperationNode;
  double ApplyReal(double value) const override { return -value; }
  // Unlike the real form, this has an input without a representable result: -2147483648 has no
  // positive counterpart in 32 bits.
  std::int32_t ApplyInt(std::int32_t value) const override;
};

// Derives from CMacroNode and not from the unary operation, as logical negation has no real or int
// form to supply.
class CMacroNotNode : public CMacroNode {
public:
  explicit CMacroNotNode(CMacroNodePtr operand);
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;

private:
  CMacroNodePtr operand_;
};

// Shared checking and execution for arithmetic on two operands. The Allows methods say which
// operand kinds an operator takes besides int, and the Apply methods calculate one result.
class CMacroBinaryOperationNode : public CMacroNode {
public:
  CMacroBinaryOperationNode(CMacroNodePtr left, CMacroNodePtr right) : left_(std::move(left)), right_(std::move(right)) {}
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;
  // Reals are accepted unless a subclass refuses them, whereas strings are refused unless a
  // subclass accepts them.
  virtual bool AllowsReal() const { return true; }
  virtual bool AllowsString() const { return false; }
  // This and ApplyReal have bodies in the base, so an operator without a string or real form need
  // not override them. ApplyInt is pure because each operator has an int form.
  virtual CString ApplyString(const CString& left, const CString& right) const;
  virtual double ApplyReal(double left, double right) const;
  virtual std::int32_t ApplyInt(std::int32_t left, std::int32_t right) const = 0;

protected:
  CMacroNodePtr left_;
  CMacroNodePtr right_;
};

// The one arithmetic operator here that also takes strings, so it overrides all three Apply
// methods.
class CMacroAddNode : public CMacroBinaryOperationNode {
public:
  using CMacroBinaryOperationNode::CMacroBinaryOperationNode;
  bool AllowsString() const override { return true; }
  CString ApplyString(const CString& left, const CString& right) const override;
  double ApplyReal(double left, double right) const override { return left + right; }
  // The true sum may not fit: 2147483647 + 1 is outside the 32-bit range, and signed overflow is
  // undefined in C++.
  std::int32_t ApplyInt(std::int32_t left, std::int32_t right) const override;
};

class CMacroSubtractNode : public CMacroBinaryOperationNode {
public:
  using CMacroBinaryOperationNode::CMacroBinaryOperationNode;
  double ApplyReal(double left, double right) const override { return left - right; }
  std::int32_t ApplyInt(std::int32_t left, std::int32_t right) const override;
};

class CMacroMultiplyNode : public CMacroBinaryOperationNode {
public:
  using CMacroBinaryOperationNode::CMacroBinaryOperationNode;
  double ApplyReal(double left, double right) const override { return left * right; }
  std::int32_t ApplyInt(std::int32_t left, std::int32_t right) const override;
};

// Division has operands without a usable int result: a zero divisor, and -2147483648 / -1, whose
// quotient 2147483648 does not fit in 32 bits.
class CMacroDivideNode : public CMacroBinaryOperationNode {
public:
  using CMacroBinaryOperationNode::CMacroBinaryOperationNode;
  double ApplyReal(double left, double right) const override;
  std::int32_t ApplyInt(std::int32_t left, std::int32_t right) const override;
};

// Int only: AllowsReal is turned off, so ApplyReal stays with the base version.
class CMacroModulusNode : public CMacroBinaryOperationNode {
public:
  using CMacroBinaryOperationNode::CMacroBinaryOperationNode;
  bool AllowsReal() const override { return false; }
  std::int32_t ApplyInt(std::int32_t left, std::int32_t right) const override;
};

// Shared checking and execution for comparisons. Subclasses answer for one pair of values of each
// kind; there is no separate method for bools.
class CMacroBinaryConditionNode : public CMacroNode {
public:
  CMacroBinaryConditionNode(CMacroNodePtr left, CMacroNodePtr right);
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;
  virtual bool CompareEntity(MacroEntityKey left, MacroEntityKey right) const = 0;
  virtual bool CompareString(const CString& left, const CString& right) const = 0;
  // Both pointers must lead to three consecutive doubles, x, y and z, which is how CMacroList
  // stores a point.
  virtual bool ComparePoint(const double* left, const double* right) const = 0;
  virtual bool CompareReal(double left, double right) const = 0;
  virtual bool CompareInt(std::int32_t left, std::int32_t right) const = 0;

protected:
  CMacroNodePtr left_;
  CMacroNodePtr right_;
};

// The six comparisons; entity keys order as unsigned numbers.
class CMacroEqualToNode : public CMacroBinaryConditionNode {
public:
  using CMacroBinaryConditionNode::CMacroBinaryConditionNode;
  bool CompareEntity(MacroEntityKey a, MacroEntityKey b) const override { return a == b; }
  bool CompareString(const CString& a, const CString& b) const override { return a == b; }
  // Coordinates are compared exactly, without a tolerance, so points that differ by rounding alone
  // are unequal.
  bool ComparePoint(const double* a, const double* b) const override { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
  // Built from < and >, so it differs from == when an operand is NaN: both tests are false and the
  // result is true. CompareReal in the not-equal node is the exact opposite and gives false.
  bool CompareReal(double a, double b) const override { return !(a < b) && !(a > b); }
  bool CompareInt(std::int32_t a, std::int32_t b) const override { return a == b; }
};

class CMacroNotEqualToNode : public CMacroBinaryConditionNode {
public:
  using CMacroBinaryConditionNode::CMacroBinaryConditionNode;
  bool CompareEntity(MacroEntityKey a, MacroEntityKey b) const override { return a != b; }
  bool CompareString(const CString& a, const CString& b) const override { return !(a == b); }
  bool ComparePoint(const double* a, const double* b) const override { return a[0] != b[0] || a[1] != b[1] || a[2] != b[2]; }
  bool CompareReal(double a, double b) const override { return a < b || a > b; }
  bool CompareInt(std::int32_t a, std::int32_t b) const override { return a != b; }
};

class CMacroLessThanNode : public CMacroBinaryConditionNode {
public:
  using CMacroBinaryConditionNode::CMacroBinaryConditionNode;
  // The casts change the order of negative keys: -1 becomes 4294967295 and so comes after 1, where
  // a signed comparison would put it first.
  bool CompareEntity(MacroEntityKey a, MacroEntityKey b) const override { return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b); }
  // Orders by UTF-16 code units and not by a language's collation, so "B" (66) comes before "a"
  // (97).
  bool CompareString(const CString& a, const CString& b) const override { return a.str() < b.str(); }
  // Points have no order: the four ordering nodes answer false whatever the coordinates are.
  bool ComparePoint(const double*, const double*) const override { return false; }
  // The negated form matters for NaN, for which a >= b is false: the result is true, where a < b
  // would give false.
  bool CompareReal(double a, double b) const override { return !(a >= b); }
  bool CompareInt(std::int32_t a, std::int32_t b) const override { return a < b; }
};

class CMacroLessThanEqualToNode : public CMacroBinaryConditionNode {
public:
  using CMacroBinaryConditionNode::CMacroBinaryConditionNode;
  bool CompareEntity(MacroEntityKey a, MacroEntityKey b) const override { return static_cast<std::uint32_t>(a) <= static_cast<std::uint32_t>(b); }
  bool CompareString(const CString& a, const CString& b) const override { return a.str() <= b.str(); }
  // False for equal points too, so for points this is not the same as "less than or equal to".
  bool ComparePoint(const double*, const double*) const override { return false; }
  // As with less-than, a NaN operand makes this true.
  bool CompareReal(double a, double b) const override { return !(a > b); }
  bool CompareInt(std::int32_t a, std::int32_t b) const override { return a <= b; }
};

class CMacroGreaterThanNode : public CMacroBinaryConditionNode {
public:
  using CMacroBinaryConditionNode::CMacroBinaryConditionNode;
  bool CompareEntity(MacroEntityKey a, MacroEntityKey b) const override { return static_cast<std::uint32_t>(a) > static_cast<std::uint32_t>(b); }
  bool CompareString(const CString& a, const CString& b) const override { return a.str() > b.str(); }
  bool ComparePoint(const double*, const double*) const override { return false; }
  // A plain comparison, so a NaN operand gives false, the opposite of CompareReal in the
  // less-than-or-equal node.
  bool CompareReal(double a, double b) const override { return a > b; }
  bool CompareInt(std::int32_t a, std::int32_t b) const override { return a > b; }
};

class CMacroGreaterThanEqualToNode : public CMacroBinaryConditionNode {
public:
  using CMacroBinaryConditionNode::CMacroBinaryConditionNode;
  bool CompareEntity(MacroEntityKey a, MacroEntityKey b) const override { return static_cast<std::uint32_t>(a) >= static_cast<std::uint32_t>(b); }
  bool CompareString(const CString& a, const CString& b) const override { return a.str() >= b.str(); }
  bool ComparePoint(const double*, const double*) const override { return false; }
  // The exact opposite of the less-than node's CompareReal, also for NaN, where this one is false.
  bool CompareReal(double a, double b) const override { return a >= b; }
  bool CompareInt(std::int32_t a, std::int32_t b) const override { return a >= b; }
};

// && and ||: the right operand runs only when the left one does not decide.
class CMacroLogicalNode : public CMacroNode {
public:
  CMacroLogicalNode(CMacroNodePtr left, CMacroNodePtr right, bool isOr);
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;

private:
  CMacroNodePtr left_;
  CMacroNodePtr right_;
  // Chooses the left value that decides: true for ||, false for &&. In false && x and in true || x
  // the operand x does not run.
  bool isOr_;
};

// Only fixes the flag; checking and execution come from CMacroLogicalNode.
class CMacroAndNode : public CMacroLogicalNode {
public:
  CMacroAndNode(CMacroNodePtr left, CMacroNodePtr right) : CMacroLogicalNode(std::move(left), std::move(right), false) {}
};

class CMacroOrNode : public CMacroLogicalNode {
public:
  CMacroOrNode(CMacroNodePtr left, CMacroNodePtr right) : CMacroLogicalNode(std::move(left), std::move(right), true) {}
};

// A choice between two expressions. It yields a value itself, so a branch leaves its result on the
// stack, unlike the statements of CMacroIfNode.
class CMacroConditionalNode : public CMacroNode {
public:
  CMacroConditionalNode(CMacroNodePtr condition, CMacroNodePtr ifTrue, CMacroNodePtr ifFalse)
      : condition_(std::move(condition)), ifTrue_(std::move(ifTrue)), ifFalse_(std::move(ifFalse)) {}
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;

private:
  CMacroNodePtr condition_;
  CMacroNodePtr ifTrue_;
  CMacroNodePtr ifFalse_;
};

// Stores a value in a target. The target is a general node and not a symbol, because checking may
// wrap it or its value.
class CMacroAssignmentNode : public CMacroNode {
public:
  CMacroAssignmentNode(CMacroNodePtr target, CMacroNodePtr value) : target_(std::move(target)), value_(std::move(value)) {}
  // The initial value of a declaration, which may give a const variable its value.
  void MarkInitialiser() { initialiser_ = true; }
  // Lets an assignment serve as a declarator: for a variable with an initial value, the
  // declaration reaches the variable through its target.
  bool DeclareLocal(const CMacroType& type) override { return target_->DeclareLocal(type); }
  bool DeclareGlobal(const CMacroType& type) override { return target_->DeclareGlobal(type); }
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;

protected:
  CMacroNodePtr target_;
  CMacroNodePtr value_;
  // Off by default, so an assignment counts as an initial value only after MarkInitialiser; it has
  // to be marked before the check to have an effect there.
  bool initialiser_ = false;
};

// The += statement.
class CMacroDripAssignmentNode : public CMacroAssignmentNode {
public:
  using CMacroAssignmentNode::CMacroAssignmentNode;
  // Checking and execution differ from plain assignment, while the operands and the forwarding of
  // declarations are inherited.
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;
};

// One declaration with one or more names. A declarator can be a bare variable node or an
// assignment that holds the initial value; DeclareLocal and DeclareGlobal treat both alike.
class CMacroVariableDeclarationNode : public CMacroNode {
public:
  explicit CMacroVariableDeclarationNode(CMacroNodeList declarators) : declarators_(std::move(declarators)) {}
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;

private:
  CMacroNodeList declarators_;
};

// A sequence of statements together with the symbol table of its scope.
class CMacroBlockNode : public CMacroNode {
public:
  CMacroBlockNode(CMacroNodeList statements, CMacroSymbolTablePtr scope);
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;

private:
  CMacroNodeList statements_;
  // Members are destroyed in reverse order, so the block gives up its scope before its statements
  // are destroyed. A node's destructor must therefore not follow its symbol pointer.
  CMacroSymbolTablePtr scope_;
  // Refers to symbols without owning them.
  std::vector<const CMacroSymbol*> locals_;
};

// A statement, so Execute reports whether execution goes on and not a value; a return inside a
// branch has to reach the caller as false.
class CMacroIfNode : public CMacroNode {
public:
  CMacroIfNode(CMacroNodePtr condition, CMacroNodePtr thenStatement, CMacroNodePtr elseStatement)
      : condition_(std::move(condition)), then_(std::move(thenStatement)), else_(std::move(elseStatement)) {}
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;

private:
  CMacroNodePtr condition_;
  CMacroNodePtr then_;
  CMacroNodePtr else_;
};

// while and do loops.
class CMacroLoopNode : public CMacroNode {
public:
  // `testFirst` separates the two loops: with a condition that is false from the start, a while
  // body runs zero times and a do body once.
  CMacroLoopNode(CMacroNodePtr condition, CMacroNodePtr body, bool testFirst)
      : condition_(std::move(condition)), body_(std::move(body)), testFirst_(testFirst) {}
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;

private:
  // Const because a test changes the program's state and not the node; the same node is evaluated
  // again on every turn.
  bool EvaluateCondition(CMacroProgram& program) const;
  CMacroNodePtr condition_;
  CMacroNodePtr body_;
  bool testFirst_;
};

class CMacroWhileNode : public CMacroLoopNode {
public:
  CMacroWhileNode(CMacroNodePtr condition, CMacroNodePtr body) : CMacroLoopNode(std::move(condition), std::move(body), true) {}
};

class CMacroDoNode : public CMacroLoopNode {
public:
  CMacroDoNode(CMacroNodePtr condition, CMacroNodePtr body) : CMacroLoopNode(std::move(condition), std::move(body), false) {}
};

// Runs its body over the elements of a list, so it has no condition or step expression as a C for
// loop does.
class CMacroForNode : public CMacroNode {
public:
  CMacroForNode(CMacroNodePtr variable, CMacroNodePtr list, CMacroNodePtr body)
      : variable_(std::move(variable)), list_(std::move(list)), body_(std::move(body)) {}
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;

private:
  CMacroNodePtr variable_;
  CMacroNodePtr list_;
  CMacroNodePtr body_;
};

// Ends the running function. By the rule for statements its Execute gives false, which enclosing
// blocks and loops must pass upwards instead of continuing.
class CMacroReturnNode : public CMacroNode {
public:
  explicit CMacroReturnNode(CMacroNodePtr value) : value_(std::move(value)) {}
  bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
  bool Execute(CMacroProgram& program) override;

private:
  CMacroNodePtr value_;
};

// Reports every symbol of a scope that is not a local or parameter (4020, or 4040 when undeclared) or has no
// type (4040); false when any was reported.
bool CheckScopeSymbols(CMacroEnvironment& environment, const CMacroSymbolTable& scope);

// Runs each statement of `statements` in a scope of its own; false after a return.
bool ExecuteStatements(CMacroProgram& program, const CMacroNodeList& statements);
