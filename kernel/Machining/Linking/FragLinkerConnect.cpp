#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/Curves/VerticalArcTangent.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/NumericHelpers.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

constexpr double kVerticalArcSplitCosine = -0.707;

CVector3d Unit3(const CVector3d& v) {
  const double l = std::sqrt(v.Dot(v));
  return l == 0.0 ? v : v / l;
}

}  // namespace

LinkMovementRecord MovementRecordOf(const LinkRecord& record) {
  LinkMovementRecord m;
  m.kind = record.Kind;
  m.keys[0] = record.PrevPiece;
  m.keys[1] = record.NewPiece;
  m.keys[2] = record.PrevFrag;
  m.keys[3] = record.NewFrag;
  m.levelBefore = record.ExitMarker;
  m.levelAfter = record.EntryMarker;
  return m;
}

void AppendLinkPieces(ToolpathBuilder& builder, CLinkMovementBase& movement, PiecePos first, PiecePos last) {
  const PiecePos end = movement.End();
  PiecePos prev = first;
  std::vector<CVector3d> over;
  while (prev != last) {
    PiecePos cur = std::next(prev);
    if (cur == end) break;
    if (!cur->IsCentre()) {
      over.clear();
      movement.AppendPointsOverPart(prev->Position(), cur->Position(), cur->selector, over);
      for (const CVector3d& p : over) builder.AddLineTo(p, true);
      builder.AddLineTo(cur->Position(), true);
      prev = cur;
      continue;
    }
    const PiecePos arcEnd = std::next(cur);
    if (arcEnd == end) break;
    const CVector3d c = cur->Position(), e = arcEnd->Position(), s = prev->Position();
    const CVector3d d = e - c;
    const bool vertical = cur->Has(PieceFlag::ArcCentre);
    const double r = vertical ? std::sqrt(d.Dot(d)) : std::sqrt(d.x * d.x + d.y * d.y);
    if (!(e == s)) {
      if (vertical) {
        const bool upward = cur->Has(PieceFlag::ArcUpward);
        if (r > 0.0 && (s - c).Dot(e - c) / (r * r) < kVerticalArcSplitCosine) {
          const CVector3d mid = c + CVector3d(0.0, 0.0, upward ? r : -r);
          builder.AddArc3D(mid, c, r, upward, 0);
        }
        builder.AddArc3D(e, c, r, upward, 0);
      } else {
        builder.AddArcXY(e, {c.x, c.y}, r, cur->Has(PieceFlag::TurnClockwise), 0, true, 0);
      }
    }
    prev = arcEnd;
  }
}

void AppendLinkProfile(ToolpathBuilder& builder, CLinkMovementBase& movement) {
  builder.AddPoint(movement.GetFirstNode()->Position(), true, 25, true);
  AppendLinkPieces(builder, movement, movement.GetFirstNode(), movement.GetLastNode());
  builder.EndProfile();
}

void FragLinker::StoreRetractLink(EntityList& keys, const CVector3d& P, const CVector3d& Q) {
  double H = context_.SafeZ();
  if (!host_->link.retractStyleTwo) {
    CLinkMovementConnect m(host_, context_.GetLinkToolBoxSet(), &context_.StepCriteria(), 1, context_.LinkClearance(),
                           MovementRecordOf(LinkRecord(1)), 0.0, double(context_.ReferenceHeight()), true);
    m.SetToolpathLevels(&context_);
    if (P == Q) {
      H = P.z;
    } else {
      m.Build(P, Q, false);
      H = m.TopHeight();
    }
  }
  ToolpathBuilder builder;
  SetUpLinkerBuilder(builder, context_.PlainBuilderParameters());
  builder.AddPoint(P, true, 25, true);
  if (H > P.z) builder.AddLineTo({P.x, P.y, H}, true);
  if (H > Q.z) builder.AddLineTo({Q.x, Q.y, H}, true);
  builder.AddLineTo(Q, true);
  builder.EndProfile();
  keys.Add(output_.StoreBuilder(builder, ToolpathType::Rapid));
}

CEntityKey FragLinker::LinkByConnect(CEntityKey pendingKey, CEntityKey nextKey, const LinkRecord& record,
                                     CProgressScope& progress) {
  CVector3d from, to;
  {
    const CTypedDtbObjectPtrR<CToolpathFrag> a(database_, pendingKey, true);
    const CTypedDtbObjectPtrR<CToolpathFrag> b(database_, nextKey, true);
    from = a->GetEndPoint();
    to = b->GetStartPoint();
  }
  output_.SpoolFrag(pendingKey, progress);
  if (from == to) return nextKey;
  const LinkParameters& link = host_->link;
  const std::int32_t kind = host_->passKind;
  const double deviation = record.Kind == 3 ? link.surfaceRampMaxDeviation : 0.0;
  const bool wander = kind == LinkPassKind::Waterline || kind == LinkPassKind::ConstantStepover;
  const auto build = [&](const LinkRecord& r) {
    auto m = std::make_unique<CLinkMovementConnect>(
        host_, nullptr, &context_.StepCriteria(), MovementRecordOf(r),
        LinkConnectOptions{.planOffset = context_.ToolThicknessZ(),
                           .linkOffset = context_.LinkClearance(),
                           .clearSurfaceWithin = link.linkClearSurfaceWithin,
                           .minArcAngle = link.linkMinArcAngle,
                           .guideBlend = link.linkSurfaceRampSmooth,
                           .chordTolerance = deviation,
                           .trimOverlapDiff = link.linkTrimMinOverlapDiff,
                           .smoothingRadius = link.linkSmoothingRadius,
                           .minSmoothingAngle = link.linkMinSmoothingAngle,
                           .thinningTolerance = link.linkMinThinningTolerance,
                           .wander = wander,
                           .wanderOffset = link.linkWanderInitialOffset,
                           .wanderRatios = link.wanderDistanceRatio,
                           .dropFloor = context_.SourceBox().zmin});
    m->SetToolpathLevels(&context_);
    m->Build(from, to, false);
    return m;
  };
  std::unique_ptr<CLinkMovementConnect> movement = build(record);
  const bool followingKind =
      kind == LinkPassKind::Raster || kind == LinkPassKind::BoundaryPasses || kind == LinkPassKind::Radial;
  if (followingKind && record.Kind != 1 && movement->MaxRaise() > host_->linker.surfaceRampMaxVerticalChange)
    movement = build(LinkRecord(1));
  if (movement->HasPath()) {
    ToolpathBuilder builder;
    SetUpLinkerBuilder(builder, context_.ThinningParameters());
    builder.AddPoint(movement->Begin()->Position(), true, 25, false);
    AppendLinkPieces(builder, *movement, movement->Begin(), movement->Last());
    builder.EndProfile();
    output_.SpoolFrag(output_.StoreBuilder(builder, ToolpathType::RampDown), progress);
  }
  return nextKey;
}

RapidChain FragLinker::BuildRapidPath(double z, double s, const CVector3d& P, bool useHome) {
  const LinkerParameters& own = host_->linker;
  const auto shortMovement = [&](double startHeight) {
    auto m = std::make_unique<CLinkMovementConnect>(host_, context_.GetLinkToolBoxSet(), &context_.StepCriteria(), 1,
                                                    context_.LinkClearance(), MovementRecordOf(LinkRecord(1)),
                                                    startHeight, -1.0, false);
    m->SetToolpathLevels(&context_);
    return m;
  };
  if (z < context_.SafeZ()) z = std::max(z, shortMovement(P.z)->HeightAt({P.x, P.y}));
  CVector3d H0 = useHome ? own.homePoint : CVector3d();
  const double A = DegreesToRadians(own.toolARotation), B = DegreesToRadians(own.toolBRotation),
               C = DegreesToRadians(own.toolCRotation);
  RapidChain chain;
  if (A != 0.0 || B != 0.0 || C != 0.0) {
    const CQuaternion q{CRotationAngles(A, B, C)};
    H0 = q.InverseRotate(H0);
    const CVector3d F = q.InverseRotate(CVector3d(0.0, 0.0, 1.0));
    const CVector3d Q0(P.x, P.y, std::max(P.z, z));
    bool curl = false;
    if (!(F.z < -1e-9)) {
      const double c = F.z, sn = SafeSqrt(1.0 - c * c);
      const CVector3d U = Unit3({F.x, F.y, 0.0});
      const double rho = host_->link.linkCurlOverradius;
      const CVector3d K = Q0 + U * rho;
      const CVector3d E1 = Q0 + U * ((1.0 - c) * rho) + CVector3d(0.0, 0.0, sn * rho);
      const double d = s - q.Rotate(E1).z;
      if (d > 0.0) {
        chain = {{E1 + F * d, 0}, {E1, 0}, {K, kChainArcCentre}, {Q0, 0}, {P, 0}};
        curl = true;
      }
    }
    if (!curl) chain = {{Q0, 0}, {P, 0}};
  } else {
    const double X = std::max({P.z, z, s});
    const CVector3d top(P.x, P.y, X);
    if (top == P) {
      if (useHome) chain = {{P, 0}};
    } else {
      chain = {{top, 0}, {P, 0}};
    }
  }
  if (!useHome) return chain;
  auto traverse = shortMovement(H0.z);
  traverse->BuildAtHeights({H0.x, H0.y}, {chain.front().point.x, chain.front().point.y});
  const double T = std::max({traverse->TopHeight(), z, s});
  const double r = host_->link.linkSmoothingRadius;
  if (r != 0.0 && chain.size() >= 2) {
    const CVector3d A1 = chain[0].point, A2 = chain[1].point;
    const CVector3d u1 = Unit3(A1 - A2), u2 = Unit3(A1 - H0);
    if (u1.Dot(u2) > std::cos(host_->link.linkMinSmoothingAngle)) {
      const CVector3d n = CrossProduct(u1, u2);
      const CVector3d p = Unit3({n.x, n.y, 0.0});
      const CVector3d w(-p.y, p.x, 0.0);
      const CVector3d centre = A1 + w * r;
      const CVector3d H(H0.x, H0.y, T);
      const CVector3d toH = centre - H;
      if (std::sqrt(toH.Dot(toH)) > r) {
        CVector3d tangent;
        VerticalArcTangentFraction(tangent, centre, A1, centre + CVector3d(0.0, 0.0, r), 1, H);
        chain.insert(chain.begin(), {{tangent, 0}, {centre, kChainArcCentre}});
      }
    }
  }
  chain.insert(chain.begin(), {{H0.x, H0.y, T}, 0});
  return chain;
}

void FragLinker::EmitRapid(const RapidChain& chain, bool reverse, std::int32_t type, CProgressScope& progress) {
  if (chain.empty()) return;
  ToolpathBuilder builder;
  SetUpLinkerBuilder(builder, context_.PlainBuilderParameters());
  AddPointChainToBuilder(builder, chain, reverse);
  builder.EndProfile();
  output_.SpoolFrag(output_.StoreBuilder(builder, type), progress);
}

void FragLinker::EmitApproachRapid(double z, double s, const CVector3d& P, CProgressScope& progress) {
  const bool home = host_->linker.lnkStartFromHomePoint;
  RapidChain chain = BuildRapidPath(z, s, P, home);
  if (!home && chain_.previousChainEnd) {
    // Rapid heights below the part's top rise only over their own lead points: the traverse from where the
    // last chain left the tool is checked like the home-point traverse, and climbed over where it would hit.
    const CVector3d from = *chain_.previousChainEnd;
    const CVector3d to = chain.empty() ? P : chain.front().point;
    const double low = std::min(from.z, to.z);
    CLinkMovementConnect traverse(host_, context_.GetLinkToolBoxSet(), &context_.StepCriteria(), 1,
                                  context_.LinkClearance(), MovementRecordOf(LinkRecord(1)), low, -1.0, false);
    traverse.SetToolpathLevels(&context_);
    traverse.BuildAtHeights({from.x, from.y}, {to.x, to.y});
    if (traverse.TopHeight() > low) {
      const double T = std::max({traverse.TopHeight(), from.z, to.z});
      if (chain.empty()) chain = {{P, 0}};
      const CVector3d above(to.x, to.y, T);
      if (!(above == chain.front().point)) chain.insert(chain.begin(), {above, 0});
      const CVector3d climb(from.x, from.y, T);
      if (!(climb == chain.front().point)) chain.insert(chain.begin(), {climb, 0});
      if (!(from == chain.front().point)) chain.insert(chain.begin(), {from, 0});
    }
  }
  chain_.previousChainEnd.reset();
  EmitRapid(chain, false, ToolpathType::Rapid, progress);
}

void FragLinker::EmitRetractRapid(double z, double s, const CVector3d& P, bool midway, CProgressScope& progress) {
  const bool home = midway ? false : host_->linker.linkReturnToHomePoint;
  const RapidChain chain = BuildRapidPath(z, s, P, home);
  chain_.previousChainEnd = chain.empty() ? P : chain.front().point;
  EmitRapid(chain, true, midway ? ToolpathType::RapidBreak : ToolpathType::Rapid, progress);
}
