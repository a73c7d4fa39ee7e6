#pragma once
// The IGES file of every curve kind that the end-to-end and peer tests read: a line, arcs, the three conics,
// copious data, a parametric spline, a rational quarter circle, an offset curve, a composite of three of them,
// a point, a direction, a colour definition and matrices of forms 0, 1, 10, 11 and 12, in the given unit.

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/Formats/IGES/IGESWriter.h"

namespace iges_testing {

inline Entity Curve(int type, const std::string& parameters, int form = 0, int level = 0, int colour = 0,
                    int transformation = 0) {
  Entity entity{{}, parameters};
  entity.directory.type = type;
  entity.directory.form = form;
  entity.directory.level = level;
  entity.directory.colour = colour;
  entity.directory.transformation = transformation;
  return entity;
}

inline File CurveFile(int unitFlag) {
  File file;
  file.global = iges_testing::GlobalSection(unitFlag);
  const auto exact = [](double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return std::string(text);
  };
  const std::string hx0 = exact(1 / std::cos(-0.5)), hy0 = exact(std::tan(-0.5));
  const std::string hx1 = exact(1 / std::cos(0.5)), hy1 = exact(std::tan(0.5));
  file.entities = {
      Curve(110, "110,0.,0.,0.,10.,5.,0.;", 0, 1, 2),                                         // D1
      Curve(100, "100,2.,0.,0.,10.,0.,0.,10.;", 0, 2, 3),                                   // D3
      Curve(104, "104,9.,0.,25.,0.,0.,-225.,1.,5.,0.,-5.,0.;", 1, 3),                        // D5
      Curve(104, "104,1.,0.,-1.,0.,0.,-1.,0.," + hx0 + "," + hy0 + "," + hx1 + "," + hy1 + ";", 2),  // D7
      Curve(104, "104,2.,0.,0.,0.,-1.,0.,0.,0.,0.,1.,2.;", 3),                               // D9
      Curve(106, "106,2,3,0.,0.,0.,1.,0.,0.,1.,1.,1.;", 12),                                // D11
      Curve(112, "112,3,1,3,1,0.,1.,0.,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,0.,1.,1.,0.,0.,1.,2.,0.,0.,0.,0.,0.,0.;"),  // D13
      Curve(126, "126,2,2,1,0,0,0,0.,0.,0.,1.,1.,1.,1.,0.70710678118654752,1.,1.,0.,0.,1.,1.,0.,0.,1.,0.,"
                 "0.,1.,0.,0.,1.;"),                                                          // D15
      Curve(130, "130,1,1,0,0,0,2.,0.,2.,1.,0.,0.,1.,0.,1.;"),                              // D17
      Curve(102, "102,3,1,3,13;"),                                                            // D19
      Curve(116, "116,1.,2.,3.,0;"),                                                          // D21
      Curve(123, "123,0.,0.,1.;", 0),                                                         // D23
      Curve(314, "314,100.,50.,0.,6HORANGE;"),                                                // D25
      Curve(124, "124,1.,0.,0.,5.,0.,1.,0.,6.,0.,0.,1.,7.;", 0, 0, 0, 29),                 // D27
      Curve(124, "124,0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0.;", 1),                          // D29
      Curve(124, "124,1.,0.,0.,1.,0.,1.,0.,0.,0.,0.,1.,0.;", 10),                           // D31
      Curve(124, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,-1.,0.;", 11),                          // D33
      Curve(124, "124,2.,0.,0.,0.,0.,2.,0.,0.,0.,0.,2.,0.;", 12),                           // D35
      Curve(110, "110,0.,0.,0.,1.,0.,0.;", 0, 4, -25, 27),                                   // D37
  };
  return file;
}

}  // namespace iges_testing
