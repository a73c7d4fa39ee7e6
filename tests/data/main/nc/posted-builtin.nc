(File: part.nc)
(******** Millrook Configuration ********)
(Orientation X:0.000 Y:0.000 Z:0.000)
(Cutplane Depth:0.000)
(Billet Size X:100.000 Y:60.000 Z:20.000)
(Model Size X:90.000)
(Model Size Y:50.000)
(Model Size Z:12.500)
(Model Scale:100.000)
(Model Rotation:0.000)
(Model Distance from left X:5.000)
(Model Distance from bottom Y:5.000)
(Model Distance from top Z:0.000)
(Border width X:0.000)
(Border width Y:0.000)
(Datum offset X:0.000)
(Datum offset Y:0.000)
(Datum offset Z:0.000)
(********************************************)
(Machining Plan List:)
(Machining Plan: Raster roughing)
(TOOL DATA T1 D6.000)
(Machining Plan: Raster finishing)
(TOOL DATA T1 D6.000)
(****************************************)
(Source File: /models/stepped_block.stl
G21
G90
(Quarrow Default Post Processor
(G Code created by - Millrook PRO
(Date: 15 Dec 2026
(Time: 09:30:00
[BILLET X100.000 Y60.000 Z20.000
[EDGEMOVE X0.000 Y0.000 Z0.000
G91 G28 X0 Y0 Z0 M05
(******************)
(START Plan: Raster roughing)
M05
G90 M6 T0101
M03 S18000
G0 X10.000Y5.000
G0 Z5.000
G1 Z-1.000 F600
X12.000
G17
G3 X14.000Y5.000 I1.000J0.000 
G1 Y7.000
G18
G2 X16.000Z-1.000 I1.000K0.000 
G17
G2 X18.000Y7.000 I1.000J0.000 
G3 X18.000Y7.000 I-1.000J0.000 
G0 Z5.000
(END Plan: Raster roughing)
(******************)
(******************)
(START Plan: Raster finishing)
M03 S12000
G0 X20.000Y5.000
G0 Z6.000
G1 Z-2.000 F300
Y6.000
X19.981Y6.138Z-2.138
X19.924Y6.271Z-2.271
X19.831Y6.393Z-2.393
X19.707Y6.500Z-2.500
X19.556Y6.588Z-2.588
X19.383Y6.653Z-2.653
X19.195Y6.694Z-2.694
X19.000Y6.707Z-2.707
X22.000
G0 Y6.000Z6.000
(END Plan: Raster finishing)
(******************)
G00 Z2.000
G91 G28 X0 Y0 Z0 M05
G90
M30
