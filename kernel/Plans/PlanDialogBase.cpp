/*
 * Supplies the drawing helpers and common actions of plan dialogs. Arcs and arrows are reduced to
 * DrawLine and DrawTriangle, and the dialog actions work on the database entity behind the plan
 * key.
 */
#include "Plans/PlanDialogBase.h"

#include <cmath>

#include "Database/EntityDatabase.h"

void CDrawContext::DrawArc(const CVector2d& centre, double radius, double from, double to) {
  const auto at = [&](double angle) { return CVector2d{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)}; };
  // Four equal chords approximate the arc: 0 to 90 degrees gives steps of 22.5. A negative sweep
  // simply runs the other way.
  const double step = (to - from) / 4.0;
  for (int i = 0; i < 4; ++i) DrawLine(at(from + i * step), at(from + (i + 1) * step));
}

void CDrawContext::DrawArrow(const CVector2d& from, const CVector2d& to, double headSize) {
  DrawLine(from, to);
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // Coinciding points have no direction, and the division below would be by zero.
  if (length == 0.0) return;
  const double ux = dx / length, uy = dy / length;
  // From (0,0) to (10,0) with head size 2, the base is (8,0) and the corners are (8,1) and (8,-1).
  const CVector2d base{to.x - ux * headSize, to.y - uy * headSize};
  const double half = headSize / 2.0;
  DrawTriangle(to, CVector2d{base.x - uy * half, base.y + ux * half}, CVector2d{base.x + uy * half, base.y - ux * half});
}

CPlanBaseDlg::CPlanBaseDlg(CEntityDatabase* database, CEntityKey plan, std::int32_t)
    : database_(database), plan_(plan), evaluator_(std::make_unique<EvaPlan>(database, plan)) {}

CPlanBaseDlg::~CPlanBaseDlg() = default;

std::int32_t CPlanBaseDlg::PlanType() const { return database_->GetEntityTypeNumber(plan_); }

void CPlanBaseDlg::DrawPlanPicture(CDrawContext&, double) {}

void CPlanBaseDlg::SaveAsDefaults() { database_->SetPlanPrototype(PlanType(), plan_); }

void CPlanBaseDlg::StorePlan() { database_->MarkEntityChanged(plan_); }
