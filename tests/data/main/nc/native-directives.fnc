(Millrook PRO output
(part.fnc
(DATE = "15 Dec 2026"
G21
G17
[BILLET X100.000 Y60.000 Z20.000
(******** Millrook Configuration ********
(Original file: /models/stepped_block.stl
(Orientation X:0.000 Y:0.000 Z:0.000
(Cutplane Depth:0.000
(Billet Size X:100.000 Y:60.000 Z:20.000
(Model Size X:90.000
(Model Size Y:50.000
(Model Size Z:12.500
(Model Scale:100.000
(Model Rotation:0.000
(Model Distance from left X:5.000
(Model Distance from bottom Y:5.000
(Model Distance from top Z:0.000
(Border width X:0.000
(Border width Y:0.000
(Datum offset X:0.000
(Datum offset Y:0.000
(Datum offset Z:0.000
(Machining Plan List:
(Machining Plan: Raster roughing
[TOOLDEF T1 D6.000
(Machining Plan: Raster finishing
[TOOLDEF T1 D6.000
(****************************************
(******************
(START Plan: Raster roughing
G91 G28 X0 Y0 Z0
M05
G90 M6 T1
M03 S18000
G0 X10.000 Y5.000
G0 X10.000 Y5.000 Z5.000
G1 Z-1.000F600.000
X12.000
G3X14.000Y5.000I1.000J0.000
G1 Y7.000
G18G2X16.000Z-1.000I1.000K0.000
G17G2X18.000Y7.000I1.000J0.000
G0 X18.000 Y7.000 Z5.000
(END Plan: Raster roughing
(******************
(******************
(START Plan: Raster finishing
M03 S12000
G0 X20.000 Y5.000
G0 X20.000 Y5.000 Z6.000
G1 Z-2.000F300.000
Y6.000
G1X20.000Y6.000Z-2.000
G1X19.866Y6.354Z-2.354
G1X19.500Y6.612Z-2.612
G1X19.000Y6.707Z-2.707
G1 X22.000
G0 X22.000 Y6.000 Z6.000
(END Plan: Raster finishing
(******************
G0 Z8.000
M05
G91 G28 X0 Y0 Z0
M30
