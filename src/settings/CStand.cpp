/*
 * Answers the requests of the CStand frame by handing each one to the stand function of the same
 * name, declared in the included stand headers; the class adds no logic of its own.
 */
#include "settings/CStand.h"

#include <array>

#include "settings/StandAmounts.h"
#include "settings/StandEffects.h"
#include "settings/StandRecords.h"

namespace corvane {

namespace {

// Maps request names to members; the five save entries are flagged inFrameTransaction and the five
// get entries are not.
constexpr FuncEntry<CStand> kFuncTable[] = {
    {.name = "getstand", .member = &CStand::GetStand},
    {.name = "savestand", .member = &CStand::SaveStand, .inFrameTransaction = true},
    {.name = "getdepart", .member = &CStand::GetDepart},
    {.name = "savedepart", .member = &CStand::SaveDepart, .inFrameTransaction = true},
    {.name = "geteffect", .member = &CStand::GetEffect},
    {.name = "saveeffect", .member = &CStand::SaveEffect, .inFrameTransaction = true},
    {.name = "saveeffectvalue", .member = &CStand::SaveEffectValue, .inFrameTransaction = true},
    {.name = "geteffectvalue", .member = &CStand::GetEffectValue},
    {.name = "saveset", .member = &CStand::SaveSet, .inFrameTransaction = true},
    {.name = "getset", .member = &CStand::GetSet},
};

}  // namespace

// kFrame gives the frame's class name and right code, and kFuncs exposes the table above as a
// span.
const FrameSettings CStand::kFrame{.className = "CStand", .rightCode = "KX0104"};
const std::span<const FuncEntry<CStand>> CStand::kFuncs{kFuncTable};

// Each member forwards the call unchanged and returns the stand function's answer.
bool CStand::GetStand(FuncCall& call) { return stand::GetStand(call); }
bool CStand::SaveStand(FuncCall& call) { return stand::SaveStand(call); }
bool CStand::GetDepart(FuncCall& call) { return stand::GetDepart(call); }
bool CStand::SaveDepart(FuncCall& call) { return stand::SaveDepart(call); }
bool CStand::GetEffect(FuncCall& call) { return stand::GetEffect(call); }
bool CStand::SaveEffect(FuncCall& call) { return stand::SaveEffect(call); }
bool CStand::SaveEffectValue(FuncCall& call) { return stand::SaveEffectValue(call); }
bool CStand::GetEffectValue(FuncCall& call) { return stand::GetEffectValue(call); }
bool CStand::SaveSet(FuncCall& call) { return stand::SaveSet(call); }
bool CStand::GetSet(FuncCall& call) { return stand::GetSet(call); }

}  // namespace corvane
