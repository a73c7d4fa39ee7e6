-- A small tool-library catalogue: five cutters and two holders. The kernel reads it read-only; the file
-- tool_catalogue.db beside this one is made from it with: sqlite3 tool_catalogue.db < tool_catalogue.sql
-- A column whose name is a plan parameter's name sets that parameter; lengths in millimetres, angles in
-- degrees. See docs/tool-catalogue.md.
CREATE TABLE ToolTip (
  ToolTipID INTEGER PRIMARY KEY,
  Description TEXT NOT NULL,
  ToolTypeID INTEGER,
  ToolCutterDiameter REAL NOT NULL,
  ToolCornerRadius REAL NOT NULL,
  ToolTaperAngle REAL,
  ToolFluteLength REAL,
  ToolShankDiameter REAL,
  ToolBodyLength REAL,
  ToolNumberOfTeeth INTEGER
);
CREATE TABLE ToolHolder (
  ToolHolderID INTEGER PRIMARY KEY,
  Description TEXT NOT NULL,
  ToolHolderDefinition TEXT,
  ToolHolderThickness REAL
);
CREATE TABLE Material (MaterialID INTEGER PRIMARY KEY, Name TEXT NOT NULL);
CREATE TABLE MachineTool (MachineToolID INTEGER PRIMARY KEY, Name TEXT NOT NULL);

INSERT INTO ToolTip VALUES (1, 'Flat end mill 6 mm', 1, 6.0, 0.0, 0.0, 20.0, 6.0, 50.0, 3);
INSERT INTO ToolTip VALUES (2, 'Ball nose 3 mm', 2, 3.0, 1.5, 0.0, 12.0, 6.0, 50.0, 2);
INSERT INTO ToolTip VALUES (3, 'Ball nose 6 mm', 2, 6.0, 3.0, 0.0, 20.0, 6.0, 55.0, 2);
INSERT INTO ToolTip VALUES (4, 'Bull nose 10 mm R1', 3, 10.0, 1.0, 0.0, 25.0, 10.0, 70.0, 4);
INSERT INTO ToolTip VALUES (5, 'Tapered ball 1 mm 5 deg', 4, 1.0, 0.5, 5.0, 15.0, 6.0, 50.0, 2);
INSERT INTO ToolHolder VALUES (1, 'ER16 collet chuck', '[r: 28, 0, 28, 35, 40, 35, 40, 60]', 1.0);
INSERT INTO ToolHolder VALUES (2, 'ER25 collet chuck', '[r: 42, 0, 42, 40, 50, 40, 50, 70]', 1.0);
INSERT INTO Material VALUES (1, 'Aluminium');
INSERT INTO Material VALUES (2, 'Modelling board');
INSERT INTO MachineTool VALUES (1, 'Three-axis router');
