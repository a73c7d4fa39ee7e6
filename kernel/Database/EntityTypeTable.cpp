#include "Database/EntityTypeTable.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Runtime/Messages.h"

namespace {

// clang-format off
constexpr CEntityTypeRow kRows[] = {
    {0, 6044, 0},  // Null
    {1, 6045, 0},  // Unknown
    {2, 6022, 0},  // Entity Attributes
    {100, 5111, 3},  // IGES Circular Arc
    {102, 5112, 7},  // IGES Composite Curve
    {104, 5113, 4},  // IGES Conic Arc
    {106, 5114, 8},  // IGES Copious Data
    {108, 5115, 0},  // IGES Plane
    {110, 5116, 2},  // IGES Line
    {112, 5117, 2},  // IGES Parametric Spline Curve
    {114, 5118, 11},  // IGES Parametric Spline Surface
    {116, 5119, 1},  // IGES Point
    {118, 5120, 13},  // IGES Ruled Surface
    {120, 5121, 10},  // IGES Surface Of Revolution
    {122, 5122, 14},  // IGES Tabulated Cylinder
    {123, 5123, 0},  // IGES Direction
    {124, 5124, 20},  // IGES Transformation Matrix
    {125, 5125, 0},  // IGES Flash
    {126, 5126, 6},  // IGES Rational B-Spline Curve
    {128, 5127, 12},  // IGES Rational B-Spline Surface
    {130, 5128, 0},  // IGES Offset Curve
    {132, 5129, 0},  // IGES Connect Point
    {134, 5130, 0},  // IGES Node
    {136, 5131, 0},  // IGES Finite Element
    {138, 5132, 0},  // IGES Nodal Displacement And Rotation
    {140, 5133, 19},  // IGES Offset Surface
    {141, 5134, 9},  // IGES Boundary
    {142, 5135, 9},  // IGES Curve On A Parametric Surface
    {143, 5136, 16},  // IGES Bounded Surface
    {144, 5137, 15},  // IGES Trimmed Parametric Surface
    {146, 5138, 0},  // IGES Nodal Results
    {148, 5139, 0},  // IGES Element Results
    {150, 5140, 0},  // IGES Block
    {152, 5141, 0},  // IGES Right Angular Wedge
    {154, 5142, 0},  // IGES Right Angular Cylinder
    {156, 5143, 0},  // IGES Right Angular Cone Frustum
    {158, 5144, 0},  // IGES Sphere
    {160, 5145, 0},  // IGES Torus
    {162, 5146, 0},  // IGES Solid Of Revolution
    {164, 5147, 0},  // IGES Solid Of Linear Extrusion
    {168, 5148, 0},  // IGES Ellipsoid
    {180, 5149, 0},  // IGES Boolean Tree
    {182, 5150, 0},  // IGES Selected Component
    {184, 5151, 0},  // IGES Solid Assembly
    {186, 5152, 0},  // IGES Manifold Solid B-Rep Object
    {190, 5153, 0},  // IGES Plane Surface
    {192, 5154, 0},  // IGES Right Circular Cylindrical Surface
    {194, 5155, 0},  // IGES Right Circular Conical Surface
    {196, 5156, 0},  // IGES Spherical Surface
    {198, 5157, 0},  // IGES Toroidal Surface
    {202, 5158, 0},  // IGES Angular Dimension
    {204, 5159, 0},  // IGES Curve Dimension
    {206, 5160, 0},  // IGES Diameter Dimension
    {208, 5161, 0},  // IGES Flag Note
    {210, 5162, 0},  // IGES General Label
    {212, 5163, 0},  // IGES General Note
    {213, 5164, 0},  // IGES New General Note
    {214, 5165, 0},  // IGES Leader Arrow
    {216, 5166, 0},  // IGES Linear Dimension
    {218, 5167, 0},  // IGES Ordinate Dimension
    {220, 5168, 0},  // IGES Point Dimension
    {222, 5169, 0},  // IGES Radius Dimension
    {228, 5170, 0},  // IGES General Symbol
    {230, 5171, 0},  // IGES Sectioned Area
    {302, 5172, 0},  // IGES Associativity Definition
    {304, 5173, 0},  // IGES Line Font Definition
    {308, 5174, 0},  // IGES Subfigure Definition
    {310, 5175, 0},  // IGES Text Font Definition
    {312, 5176, 0},  // IGES Text Display Template
    {314, 5177, 21},  // IGES Colour Definition
    {316, 5178, 0},  // IGES Units Data
    {320, 5179, 0},  // IGES Network Subfigure Definition
    {322, 5180, 0},  // IGES Attribute Table Definition
    {402, 5181, 0},  // IGES Associativity Instance
    {404, 5182, 0},  // IGES Drawing
    {406, 5183, 0},  // IGES Property
    {408, 5184, 0},  // IGES Singular Subfigure Instance
    {410, 5185, 0},  // IGES View
    {412, 5186, 0},  // IGES Rectangular Array Subfigure Instance
    {414, 5187, 0},  // IGES Circular Array Subfigure Instance
    {416, 5188, 0},  // IGES External Reference
    {418, 5189, 0},  // IGES Nodal Load Constraint
    {420, 5190, 0},  // IGES Network Subfigure Instance
    {422, 5191, 0},  // IGES Attribute Table Instance
    {430, 5192, 0},  // IGES Solid Instance
    {502, 5194, 0},  // IGES Vertex List
    {504, 5196, 0},  // IGES Edge List
    {508, 5197, 0},  // IGES Loop
    {510, 5198, 0},  // IGES Face
    {514, 5199, 0},  // IGES Shell
    {1002, 4332, 0},  // ToolMaker Biarc
    {1003, 4331, 0},  // ToolMaker Polysurf
    {1004, 4330, 0},  // ToolMaker Plane
    {1005, 4329, 0},  // ToolMaker Cylinder
    {1006, 4328, 0},  // ToolMaker Cone
    {1007, 4327, 0},  // ToolMaker Sphere
    {1008, 4326, 0},  // ToolMaker Circle
    {1009, 4325, 0},  // ToolMaker Point
    {1010, 4324, 0},  // ToolMaker Line
    {1011, 4323, 0},  // ToolMaker Tabcyl
    {1012, 4322, 0},  // ToolMaker Rev Surface
    {1013, 4321, 0},  // ToolMaker PCurve
    {1017, 4320, 0},  // ToolMaker Ruled Surface
    {1018, 4319, 0},  // ToolMaker Boundary
    {1024, 4338, 0},  // ToolMaker NURB Curve
    {1025, 4339, 0},  // ToolMaker NURB Surface
    {1100, 4318, 0},  // ToolMaker Trimmed Surface
    {2000, 6127, 0},  // GAXO Collapsed Entity
    {2001, 6128, 16},  // GAXO Curve Bounded Surface
    {2002, 6129, 11},  // GAXO Parametric Surface
    {2003, 6130, 11},  // GAXO Parametric Patch
    {2004, 6131, 0},  // GAXO Uniform Surface
    {2005, 6132, 1},  // GAXO Cartesian Point
    {2006, 6133, 0},  // GAXO Boundary Curve
    {2007, 6134, 7},  // GAXO Composite Curve Segment
    {2008, 6135, 0},  // GAXO Outer Boundary Curve
    {2009, 6136, 0},  // GAXO Surface Curve
    {2010, 6137, 9},  // GAXO P-Curve
    {2011, 6138, 0},  // GAXO Definitional Representation Item
    {2012, 6139, 0},  // GAXO Parametric Representation Context
    {2013, 6140, 0},  // GAXO Quasi Uniform Curve
    {2014, 6141, 2},  // GAXO Line
    {2015, 6142, 0},  // GAXO Seam Curve
    {2016, 6143, 0},  // GAXO Intersection Curve
    {2017, 6144, 0},  // GAXO Vector
    {2018, 6145, 0},  // GAXO Trimmed Curve
    {2019, 6146, 0},  // GAXO Plane
    {2020, 6147, 7},  // GAXO Composite Curve
    {2021, 6148, 0},  // GAXO 3D Axis System
    {2022, 6149, 0},  // GAXO Trimming Select
    {2023, 6150, 0},  // GAXO Circle
    {2024, 6151, 0},  // GAXO Axis Placement 2D
    {2025, 6152, 0},  // GAXO Axis Placement 3D
    {2026, 6153, 0},  // GAXO Direction
    {2027, 6154, 0},  // GAXO Ellipse
    {2028, 6155, 0},  // GAXO Hyperbola
    {2029, 6156, 0},  // GAXO Geometric Set
    {2030, 6157, 0},  // GAXO Geometric Set Replica
    {2031, 6158, 0},  // GAXO Geometric Curve Set
    {2032, 6159, 0},  // GAXO Parabola
    {2033, 6160, 0},  // GAXO Cartesian Transformation Operator
    {2035, 6161, 0},  // GAXO Cartesian Transformation Operator 2D
    {2036, 6162, 0},  // GAXO Cartesian Transformation Operator 3D
    {2037, 6163, 0},  // GAXO B Spline Curve With Knots
    {2038, 6164, 0},  // GAXO Geometric Representation Item
    {2039, 6165, 0},  // GAXO Point
    {2040, 6166, 0},  // GAXO Curve
    {2041, 6167, 0},  // GAXO Conic
    {2042, 6168, 0},  // GAXO Bounded Curve
    {2043, 6169, 0},  // GAXO Surface
    {2044, 6170, 0},  // GAXO Elementary Surface
    {2045, 6172, 0},  // GAXO Composite Curve On Surface
    {2046, 6173, 0},  // GAXO B-Spline Curve
    {2047, 6174, 0},  // GAX Bounded Surface
    {2048, 6175, 0},  // GAXO Placement
    {2049, 6176, 0},  // GAXO B-Spline Surface
    {2050, 6177, 0},  // GAXO Curve Replica
    {2051, 6178, 0},  // GAXO Clothoid
    {2052, 6179, 0},  // GAXO Offset Curve 2D
    {2053, 6180, 0},  // GAXO Offset Curve 3D
    {2054, 6181, 0},  // GAXO Polyline
    {2055, 6182, 0},  // GAXO Bounded P-Curve
    {2056, 6183, 0},  // GAXO Bounded Surface Curve
    {2057, 6184, 0},  // GAXO Uniform Curve
    {2058, 6185, 0},  // GAXO Bezier Curve
    {2059, 6186, 0},  // GAXO Rational B-Spline Curve
    {2060, 6187, 0},  // GAXO Swept Surface
    {2061, 6188, 0},  // GAXO Offset Surface
    {2062, 6189, 0},  // GAXO Surface Replica
    {2063, 6190, 0},  // GAXO Oriented Surface
    {2064, 6191, 0},  // GAXO Dupin Cyclide Surface
    {2065, 6192, 0},  // GAXO Cylindrical Surface
    {2066, 6193, 0},  // GAXO Conical Surface
    {2067, 6194, 0},  // GAXO Spherical Surface
    {2068, 6195, 0},  // GAXO Toroidal Surface
    {2069, 6196, 0},  // GAXO Degenerate Toroidal Surface
    {2070, 6197, 0},  // GAXO Surface Of Linear Extrusion
    {2071, 6198, 0},  // GAXO Surface Of Revolution
    {2072, 6199, 0},  // GAXO Surface Curve Swept Surface
    {2073, 6200, 0},  // GAXO Fixed Reference Swept Surface
    {2074, 6201, 0},  // GAXO Rectangular Trimmed Surface
    {2075, 6202, 0},  // GAXO Rectangular Composite Surface
    {2076, 6203, 0},  // GAXO B-Spline Surface With Knots
    {2077, 6204, 0},  // GAXO Quasi Uniform Surface
    {2078, 6205, 0},  // GAXO Bezier Surface
    {2079, 6206, 0},  // GAXO Rational B-Spline Surface
    {2080, 6207, 0},  // GAXO Surface Patch
    {2081, 6208, 0},  // GAXO Axis1 Placement
    {2082, 6209, 0},  // GAXO Topological Representation Item
    {2083, 6210, 0},  // GAXO Shell
    {2084, 6211, 0},  // GAXO Open Shell
    {2085, 6212, 0},  // GAXO Closed Shell
    {2086, 6213, 0},  // GAXO Wire Shell
    {2087, 6214, 0},  // GAXO Vertex Shell
    {2088, 6215, 0},  // GAXO Loop
    {2089, 6216, 0},  // GAXO Edge Loop
    {2090, 6217, 0},  // GAXO Vertex Loop
    {2091, 6218, 0},  // GAXO Path
    {2092, 6219, 0},  // GAXO Oriented Face
    {2093, 6220, 0},  // GAXO Advanced Face
    {2094, 6221, 0},  // GAXO Face Bound
    {2095, 6222, 0},  // GAXO Oriented Edge
    {2096, 6223, 0},  // GAXO Connected Face Set
    {2097, 6224, 0},  // GAXO Face
    {2098, 6225, 0},  // GAXO Rational B-Spline Curve With Knots
    {2099, 6226, 0},  // GAXO Rational B-Spline Surface With Knots
    {2100, 6227, 0},  // GAXO Face Outer Bound
    {2101, 6228, 0},  // GAXO Edge Curve
    {5010, 6052, 0},  // Single Point Triangulation
    {5012, 6053, 29},  // Simple Curve Triangulation
    {5014, 6054, 30},  // P-Curve Triangulation
    {5020, 6055, 23},  // Simple Net Triangulation
    {5030, 6057, 25},  // Filled Surface Triangulation
    {5032, 6058, 26},  // Trimmed Filled Surface Triangulation
    {5034, 6059, 18},  // STL Triangulation
    {5036, 6082, 44},  // Boundary Curve
    {5037, 6076, 39},  // 2D Stock Model Slice
    {5038, 6084, 17},  // Raw Triangulation
    {5042, 6061, 28},  // Broken Trimmed Triangulation
    {5043, 6120, 25},  // Unparametrized Filled Surface Triangulation (Fillet)
    {5044, 6120, 25},  // Unparametrized Filled Surface Triangulation (Fillet)
    {5045, 6077, 26},  // Triangulated Surface
    {5046, 6229, 28},  // Bad Triangulated Surface
    {5047, 6230, 26},  // Full Triangulated Surface
    {5048, 6231, 25},  // Untrimmed Triangulated Surface
    {5049, 6232, 30},  // Triangulated Surface P-Curve
    {5051, 6239, 98},  // Inspection Vector
    {5052, 6241, 101},  // Inspection Result
    {5053, 6242, 102},  // Datum Point
    {5054, 6243, 104},  // Drilling Data
    {5055, 6250, 110},  // Hole Data
    {5056, 6250, 111},  // Hole Data
    {5057, 6250, 112},  // Hole Data
    {5058, 6251, 46},  // Hole Data Collection
    {5070, 6063, 37},  // Toolpath Unclassified
    {5072, 6064, 38},  // Toolpath Rapid
    {5073, 6121, 38},  // Toolpath Rapid Break
    {5076, 6066, 39},  // Toolpath Mill
    {5077, 6069, 41},  // Toolpath Ramp Up
    {5078, 6067, 40},  // Toolpath Ramp Down
    {5087, 6087, 42},  // Toolpath Fragment
    {5088, 6008, 37},  // External toolpath
    {5089, 6087, 37},  // Toolpath Fragment
    {5091, 6240, 46},  // Inspection Results Collection
    {5092, 6238, 46},  // Inspection Vector Collection
    {5093, 6073, 46},  // Surface Collection
    {5098, 6244, 46},  // Drilling Data Collection
    {5099, 6252, 46},  // Composite Hole Data Collection
    {5100, 6081, 21},  // Colour Definition
    {5101, 6085, 22},  // System Colour Definition
    {5102, 6083, 0},  // Work Plane
    {5103, 6108, 46},  // Boundary Collection
    {5104, 6086, 46},  // Toolpath Collection
    {5105, 6021, 53},  // Stock Model
    {5106, 6016, 46},  // Entity Collection
    {5107, 6017, 46},  // Tess Collection
    {5108, 6025, 46},  // Machining Passes Collection
    {5109, 6042, 46},  // Plan Collection
    {5110, 6079, 33},  // Profiles
    {5113, 6068, 39},  // Toolpath Mill (Area Clear)
    {5114, 6117, 39},  // Toolpath Mill (Horizontal Area)
    {5115, 6119, 39},  // Toolpath Mill (Waterline)
    {5116, 6171, 46},  // Editable Boundary Collection
    {5117, 6237, 39},  // Toolpath Mill (Core Roughing)
    {5120, 6072, 48},  // Z-Profile Plan
    {5122, 6003, 62},  // Area Clearance Plan
    {5124, 6070, 65},  // Raster Passes Plan
    {5128, 6006, 48},  // Machining Plan
    {5129, 6088, 72},  // General Linking Plan
    {5130, 6007, 56},  // Shallow Area Detection Plan
    {5131, 6090, 55},  // Silhouette Boundary Plan
    {5132, 6051, 70},  // Constant Stepover Passes From 2D Boundaries Plan
    {5133, 6001, 70},  // Constant Stepover Passes From Passes Plan
    {5134, 6091, 96},  // Shaft Profile Plan
    {5135, 6012, 71},  // Pencil Passes Plan
    {5136, 6011, 58},  // Rest Area Detection Plan
    {5138, 6015, 69},  // Boundary Passes Plan
    {5139, 6075, 48},  // Drop Flat Passes Plan
    {5140, 6010, 73},  // Post Processor Plan
    {5141, 6019, 43},  // Stock Model Plan
    {5142, 6020, 48},  // Edit Passes to Boundaries Plan
    {5143, 6078, 66},  // Radial Passes Plan
    {5144, 6080, 67},  // Spiral Passes Plan
    {5145, 6093, 48},  // Plunge Roughing Plan
    {5146, 6094, 72},  // Plunge Roughing Linking Plan
    {5147, 6095, 72},  // Grid Linking Plan
    {5148, 6096, 72},  // Waterline Linking Plan
    {5149, 6097, 72},  // Area Clearance Linking Plan
    {5150, 6088, 72},  // General Linking Plan
    {5151, 6098, 94},  // Edit Passes to Surfaces Plan
    {5152, 6099, 72},  // Constant Surface Stepover Linking Plan
    {5153, 6100, 91},  // Database Loader Plan
    {5154, 6024, 88},  // Detect Top Curves Plan
    {5155, 6023, 87},  // Detect Top Surfaces Plan
    {5156, 6014, 50},  // Surface Tessellation Plan
    {5157, 6026, 54},  // Bounding Box Plan
    {5158, 6027, 48},  // Meta Plan
    {5159, 6029, 90},  // Boundaries Plan
    {5160, 6028, 60},  // Editable Boundaries Plan
    {5161, 6030, 92},  // Database Archiver Plan
    {5162, 6031, 86},  // Font Geometry Plan
    {5163, 6101, 72},  // Raster Linker Plan
    {5164, 6102, 72},  // Spiral Linker Plan
    {5165, 6103, 72},  // Radial Linker Plan
    {5166, 6104, 72},  // Boundarypasses Linker Plan
    {5167, 6105, 72},  // Morphed Passes Linker Plan
    {5168, 6032, 78},  // Convert to Boundary Plan
    {5169, 6033, 75},  // Convex Hull Boundary Plan
    {5170, 6034, 59},  // Detect Theoretical Rest Areas Plan
    {5171, 6106, 68},  // Morphed Passes Plan
    {5172, 6107, 57},  // Detect Cutter Contact Areas Plan
    {5173, 6036, 62},  // Area Clearance Passes Plan
    {5174, 6035, 63},  // Waterline Passes Plan
    {5175, 6037, 93},  // Plan of Plans Plan
    {5176, 6039, 48},  // Combined Boundaries Plan
    {5177, 6040, 52},  // Fillet Surfaces Plan
    {5178, 6041, 64},  // Horizontal Area Passes Plan
    {5179, 6126, 64},  // Axially Offset Passes Plan
    {5180, 6043, 51},  // Planar Patch Plan
    {5181, 6046, 76},  // Offset Boundaries Plan
    {5182, 6047, 81},  // Union Boundaries Plan
    {5183, 6048, 79},  // Intersect Boundaries Plan
    {5184, 6049, 80},  // Subtract Boundaries Plan
    {5185, 6050, 48},  // VRML Writer Plan
    {5186, 6109, 72},  // Pencil Linking Plan
    {5189, 6056, 70},  // Constant Stepover Passes From 3D Boundaries Plan
    {5190, 6060, 49},  // Curve Tessellation Plan
    {5191, 6062, 48},  // Parameter Space Plan
    {5192, 6065, 83},  // Untrim Surfaces Plan
    {5193, 6249, 108},  // Edit Trim Surfaces Plan
    {5194, 6038, 85},  // Cutting Parameters Plan
    {5195, 6110, 48},  // Compact Memory Plan
    {5196, 6111, 72},  // Horizontal Area Passes Linking Plan
    {5197, 6112, 77},  // Transform Tessellation Plan
    {5198, 6113, 89},  // Transform Toolpath Plan
    {5199, 6114, 48},  // Transform 2D Boudaries Plan
    {5200, 6115, 48},  // Transform 3D Boudaries Plan
    {5201, 6116, 48},  // Project Settings Plan
    {5202, 6118, 82},  // Bitmap Writer Plan
    {5203, 6013, 74},  // Toolsheet Plan
    {5204, 7328, 48},  // ConvertPCurveToTopCurvePlan
    {5205, 6009, 48},  // Database Closer Plan
    {5206, 6112, 77},  // Transform Tessellation Plan
    {5207, 6122, 48},  // Sister Tooling Plan
    {5208, 6123, 48},  // Move To Primary Output Plan
    {5209, 6124, 94},  // Edit Passes to Toolholder Plan
    {5210, 6125, 48},  // Edited Passes Plan
    {5211, 6071, 95},  // 2D Stock Model Plan
    {5212, 6074, 48},  // Select Plan
    {5214, 7442, 36},  // LoadToolpathsPlan
    {5215, 6234, 72},  // Common Parameters Linker Plan
    {5216, 6235, 61},  // Core Roughing Passes Plan
    {5217, 6236, 72},  // Core Roughing Linking Plan
    {5218, 7469, 97},  // Inspection Vectors Plan
    {5219, 7486, 99},  // Inspection CNC-File Plan
    {5220, 7497, 100},  // Inspection Results Plan
    {5221, 7534, 103},  // Drilling Data Plan
    {5222, 7544, 105},  // Drilling Cycle Plan
    {5223, 6246, 72},  // Drilling Cycle Linking Plan
    {5224, 6248, 106},  // UV Fine Finishing Macro Plan
    {5225, 6247, 107},  // Waterline + Parallel Pencil Passes Plan
    {5226, 7630, 109},  // Detect Holes Plan
    {8100, 5330, 3},  // VDA Circular Arc
    {8106, 5331, 0},  // VDA Point Sequence
    {8107, 5332, 0},  // VDA Vector Sequence
    {8112, 5333, 5},  // VDA Curve
    {8114, 5334, 11},  // VDA Surface
    {8116, 5335, 0},  // VDA Point
    {8124, 5336, 20},  // VDA Transformation Matrix
    {8141, 5337, 9},  // VDA Closed Curve Set On Surface
    {8142, 5338, 9},  // VDA Curve On Surface
    {8143, 5339, 15},  // VDA Bounded Surface
    {8500, 5340, 0},  // VDA Transformation Matrix
    {8501, 5341, 0},  // VDA Group
    {8502, 5342, 0},  // VDA Topology Of Surface
    {8503, 5343, 0},  // VDA Header
    {8504, 5344, 0},  // VDA Trailer
    {8505, 5345, 0},  // VDA Begin Set
    {8506, 5346, 0},  // VDA End Set
    {9000, 6002, 0},  // Frame Window
    {9010, 6005, 47},  // Tape File
    {9011, 6004, 47},  // CLD File
    {9012, 6089, 0},  // Fragment Adjacency
    {9013, 6092, 0},  // Shaft Profile
    {9014, 6018, 0},  // Source Entity
};

// Every number not listed has the role "anything else".
constexpr std::pair<std::int32_t, std::int32_t> kRoles[] = {
    {100, 2},
    {102, 2},
    {104, 2},
    {106, 2},
    {108, 0},
    {110, 2},
    {112, 2},
    {114, 0},
    {118, 0},
    {120, 0},
    {122, 0},
    {126, 2},
    {128, 0},
    {130, 2},
    {140, 0},
    {141, 3},
    {142, 3},
    {143, 1},
    {144, 1},
    {158, 0},
    {190, 0},
    {192, 0},
    {194, 0},
    {196, 0},
    {198, 0},
    {1002, 2},
    {1003, 0},
    {1004, 0},
    {1005, 0},
    {1006, 0},
    {1007, 0},
    {1008, 2},
    {1009, 2},
    {1010, 2},
    {1011, 2},
    {1012, 0},
    {1013, 3},
    {1017, 0},
    {1024, 2},
    {1025, 0},
    {1100, 1},
    {2001, 1},
    {2002, 0},
    {2003, 0},
    {2004, 0},
    {2006, 3},
    {2008, 3},
    {2014, 2},
    {2018, 2},
    {2019, 0},
    {2020, 2},
    {2023, 2},
    {2037, 2},
    {2054, 2},
    {2071, 0},
    {2074, 0},
    {2076, 0},
    {2093, 1},
    {2098, 2},
    {2099, 0},
    {5034, 4},
    {5038, 4},
    {5058, 10},
    {5091, 10},
    {5092, 10},
    {5093, 10},
    {5098, 10},
    {5099, 10},
    {5103, 10},
    {5104, 10},
    {5106, 10},
    {5107, 10},
    {5108, 10},
    {5109, 10},
    {5116, 10},
    {5124, 6},
    {5130, 5},
    {5131, 5},
    {5132, 6},
    {5133, 6},
    {5134, 9},
    {5135, 6},
    {5136, 5},
    {5138, 6},
    {5140, 9},
    {5141, 9},
    {5142, 8},
    {5143, 6},
    {5144, 6},
    {5148, 7},
    {5149, 7},
    {5151, 8},
    {5152, 7},
    {5153, 9},
    {5154, 9},
    {5155, 9},
    {5156, 9},
    {5157, 5},
    {5158, 9},
    {5159, 5},
    {5160, 5},
    {5161, 9},
    {5162, 9},
    {5163, 7},
    {5164, 7},
    {5165, 7},
    {5166, 7},
    {5167, 7},
    {5168, 5},
    {5169, 5},
    {5170, 5},
    {5171, 6},
    {5172, 5},
    {5173, 6},
    {5174, 6},
    {5175, 9},
    {5177, 9},
    {5178, 6},
    {5179, 6},
    {5180, 9},
    {5181, 5},
    {5182, 5},
    {5183, 5},
    {5184, 5},
    {5185, 9},
    {5186, 7},
    {5189, 6},
    {5190, 9},
    {5191, 9},
    {5192, 9},
    {5193, 9},
    {5194, 9},
    {5196, 7},
    {5197, 9},
    {5198, 9},
    {5199, 5},
    {5200, 5},
    {5201, 9},
    {5202, 9},
    {5203, 9},
    {5204, 9},
    {5205, 9},
    {5206, 9},
    {5207, 8},
    {5208, 9},
    {5209, 8},
    {5210, 9},
    {5211, 9},
    {5212, 9},
    {5214, 9},
    {5215, 7},
    {5216, 6},
    {5217, 7},
    {5218, 9},
    {5219, 9},
    {5220, 9},
    {5221, 9},
    {5222, 6},
    {5223, 7},
    {5224, 9},
    {5225, 5},
    {5226, 9},
    {8100, 2},
    {8106, 2},
    {8107, 2},
    {8112, 2},
    {8114, 0},
    {8141, 3},
    {8142, 3},
    {8143, 1},
};
// clang-format on

static_assert(std::size(kRows) == 385);

constexpr int NumberOf(const CEntityTypeRow& row) { return row.typeNumber; }
constexpr int NumberOf(const std::pair<std::int32_t, std::int32_t>& role) { return role.first; }

// Both tables are looked up by binary search, so each must list its type numbers once, in ascending order.
template <class Row, std::size_t N>
constexpr bool StrictlyAscending(const Row (&rows)[N]) {
  for (std::size_t i = 1; i < N; ++i)
    if (NumberOf(rows[i - 1]) >= NumberOf(rows[i])) return false;
  return true;
}
static_assert(StrictlyAscending(kRows));
static_assert(StrictlyAscending(kRoles));

// The entry for `typeNumber`; null when the table has none.
template <class Row, std::size_t N>
const Row* FindByNumber(const Row (&rows)[N], int typeNumber) {
  const auto at = std::lower_bound(std::begin(rows), std::end(rows), typeNumber,
                                   [](const Row& row, int key) { return NumberOf(row) < key; });
  return at != std::end(rows) && NumberOf(*at) == typeNumber ? at : nullptr;
}

const CEntityTypeRow* FindRow(int typeNumber) { return FindByNumber(kRows, typeNumber); }

bool InRanges(int typeNumber, std::initializer_list<std::pair<int, int>> ranges) {
  for (const auto& [first, last] : ranges)
    if (typeNumber >= first && typeNumber <= last) return true;
  return false;
}

}  // namespace

std::span<const CEntityTypeRow> EntityTypeRows() { return kRows; }

int GetEntityTypeNameId(int typeNumber) {
  const CEntityTypeRow* row = FindRow(typeNumber);
  return row ? row->nameId : -1;
}

CString GetEntityTypeName(int typeNumber) {
  const CEntityTypeRow* row = FindRow(typeNumber);
  return row ? LoadResourceString(row->nameId) : CString();
}

int GetEntityTypeIndex(int typeNumber) {
  const CEntityTypeRow* row = FindRow(typeNumber);
  return row ? row->category : 0;
}

int GetEntityTypeRole(int typeNumber) {
  const auto* role = FindByNumber(kRoles, typeNumber);
  return role ? role->second : EntityRole::Other;
}

bool IsPlanTypeRole(int typeNumber) {
  const int role = GetEntityTypeRole(typeNumber);
  return role >= EntityRole::BoundaryPlan && role <= EntityRole::OtherPlan;
}

bool IsTrimmedSurfaceType(int typeNumber) { return GetEntityTypeRole(typeNumber) == EntityRole::TrimmedSurface; }

bool IsAreaClearanceLikePlanType(int typeNumber) {
  return typeNumber == 5173 || typeNumber == 5174 || typeNumber == 5178 || typeNumber == 5216;
}

bool IsAreaToolpathType(int typeNumber) {
  return typeNumber == 5113 || typeNumber == 5114 || typeNumber == 5115 || typeNumber == 5117;
}

bool IsNewerEntityType(int typeNumber) {
  return InRanges(typeNumber, {{2500, 2506}, {2508, 2508}, {2510, 2510}, {5051, 5053}, {5089, 5089},
                               {5091, 5092}, {5117, 5117}, {5213, 5220}, {5223, 5223}});
}
