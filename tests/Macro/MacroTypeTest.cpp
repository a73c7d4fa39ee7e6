#include <gtest/gtest.h>

#include "Macro/MacroType.h"

namespace {

struct TypeForms {
  CMacroType type;
  const char* message;
  const char* source;
};

void PrintTo(const TypeForms& c, std::ostream* out) { *out << c.message; }

class MacroTypeForms : public ::testing::TestWithParam<TypeForms> {};

TEST_P(MacroTypeForms, MessageAndSourceText) {
  EXPECT_EQ(GetParam().type.GetMessageText().ToUtf8(), GetParam().message);
  EXPECT_EQ(GetParam().type.GetSourceText().ToUtf8(), GetParam().source);
}

INSTANTIATE_TEST_SUITE_P(
    Types, MacroTypeForms,
    ::testing::Values(TypeForms{{CMacroType::Int, CMacroType::Const | CMacroType::Singlet}, "constant singlet int", "const int"},
                      TypeForms{{CMacroType::Int, CMacroType::Sorted}, "sorted int", "sorted intList"},
                      TypeForms{{CMacroType::Entity, 0}, "entity", "entityList"},
                      TypeForms{{CMacroType::Real, CMacroType::Singlet | CMacroType::Reference}, "singlet reference real", "real&"},
                      TypeForms{{CMacroType::Int, CMacroType::Const | CMacroType::Singlet | CMacroType::Sorted},
                                "constant singlet sorted int", "const sorted int"},
                      TypeForms{{}, "unknown_type", "List"},
                      TypeForms{{CMacroType::Point, CMacroType::Singlet}, "singlet point", "point"}));

TEST(MacroType, UnpackKeepsKnownBasesAndFlagsOnly) {
  const CMacroType a = CMacroType::Unpack(3 | (10 << 24));
  EXPECT_EQ(a.GetBase(), CMacroType::Int);
  EXPECT_TRUE(a.IsSinglet());
  EXPECT_TRUE(a.IsReference());
  EXPECT_FALSE(a.IsConst());
  const CMacroType b = CMacroType::Unpack(9 | (16 << 24));
  EXPECT_EQ(b, CMacroType());
  const CMacroType c(CMacroType::String, CMacroType::Const | CMacroType::Sorted);
  EXPECT_EQ(CMacroType::Unpack(c.Pack()), c);
}

TEST(MacroType, ListLetters) {
  const char* letters[] = {"", "", "b", "i", "r", "e", "s", "p"};
  for (int base = 0; base <= CMacroType::Point; ++base)
    EXPECT_EQ(CMacroType(base, 0).GetListLetter().ToUtf8(), letters[base]) << base;
}

}  // namespace
