#include "engine/2d/Label.h"

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "engine/2d/Sprite.h"
#include "tests/engine/2d/LabelGLFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace engine::testing;

TEST_F(LabelGLTest, CreateWithTTFSetsUpATrueTypeLabel)
{
    Label* label = Label::createWithTTF("Hello", kDejaVuSans, 24);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(label->getString(), "Hello");
    EXPECT_EQ(label->getTTFConfig().fontFilePath, kDejaVuSans);
    EXPECT_EQ(label->getTTFConfig().fontSize, 24);
    EXPECT_NE(label->getFontAtlas(), nullptr);
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 40.0f);
    EXPECT_LT(size.width, 90.0f);
    EXPECT_EQ(size.height, label->getFontAtlas()->getCommonLineHeight());
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_EQ(label->getStringLength(), 5);
}

TEST_F(LabelGLTest, CreateWithTTFOfAMissingFileGivesNull)
{
    EXPECT_EQ(Label::createWithTTF("Hello", "/no/such/font.ttf", 24), nullptr);
}

TEST_F(LabelGLTest, IllFormedUtf8IsShownAndReturnedWithReplacementCharacters)
{
    Label* label = Label::createWithTTF("ok", kDejaVuSans, 16);
    ASSERT_NE(label, nullptr);
    label->setString("a\xC3"
                     "b");
    EXPECT_EQ(label->getString(), "a\xEF\xBF\xBD"
                                  "b");
    label->getContentSize();
    EXPECT_EQ(label->getStringLength(), 3);
}

TEST_F(LabelGLTest, SameTextOrBoxLeavesTheLayoutAlone)
{
    Label* label = Label::createWithTTF("abc", kDejaVuSans, 16);
    ASSERT_NE(label, nullptr);
    label->setDimensions(40.0f, 0.0f);
    EXPECT_EQ(label->getContentSize().width, 40.0f);
    EXPECT_EQ(label->getWidth(), 40.0f);
    // A forced change of the content size shows whether a layout ran again.
    label->setContentSize(Size(1.0f, 1.0f));
    label->setString("abc");
    label->setDimensions(40.0f, 0.0f);
    label->setAlignment(TextHAlignment::LEFT, TextVAlignment::TOP);
    EXPECT_EQ(label->getContentSize().width, 1.0f);
    label->setWidth(30.0f);
    EXPECT_EQ(label->getContentSize().width, 30.0f);
}

TEST_F(LabelGLTest, AlignmentOutsideTheEnumerationsFallsBackToLeftAndTop)
{
    Label* label = Label::createWithSystemFont("x", "Helvetica", 12, Size::ZERO, static_cast<TextHAlignment>(7),
                                               static_cast<TextVAlignment>(-1));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::LEFT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::TOP);
    label->setHorizontalAlignment(TextHAlignment::RIGHT);
    label->setVerticalAlignment(TextVAlignment::BOTTOM);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    label->setAlignment(static_cast<TextHAlignment>(3), static_cast<TextVAlignment>(3));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::LEFT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::TOP);
}

TEST_F(LabelGLTest, SystemFontLabelTakesTheSizeOfItsTexture)
{
    Label* label = Label::createWithSystemFont("Hello", "Helvetica", 20);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 20.0f);
    EXPECT_GT(size.height, 10.0f);
    EXPECT_EQ(label->getLetter(0), nullptr);
}

TEST_F(LabelGLTest, DescriptionEndsWithTheText)
{
    Label* label = Label::createWithSystemFont("abc", "Helvetica", 12);
    label->setTag(5);
    EXPECT_EQ(label->getDescription(), "<Label | Tag = 5, Label = >abc");
}
