#pragma once

#include <cstdint>
#include <functional>
#include <string>

class DialogManager;

// A script's notice (kind 0) or question (kind 1) from the server, shown in
// a box sized by its text; the question box sends the answer back with the
// script id and the two values.
struct MessageBoxData {
    static constexpr int32_t kNotice = 0;
    static constexpr int32_t kQuestion = 1;
    // The text areas of the small and middle boxes, in UI units.
    static constexpr int32_t kSmallWidth = 420;
    static constexpr int32_t kSmallHeight = 60;
    static constexpr int32_t kMiddleWidth = 430;
    static constexpr int32_t kMiddleHeight = 125;
    // The measuring text's font: entry of the font list and size.
    static constexpr int32_t kFontIndex = 4;
    static constexpr int32_t kFontSize = 18;

    // The laid-out height of the text in an area of that width and height.
    using LayOut = std::function<float(int32_t width, int32_t height)>;

    // The box for a kind and a text: Small when the text lies within the
    // small area, else Middle when it lies within the middle one, else Big;
    // null for another kind.
    static const char* ChooseDialog(int32_t kind, const LayOut& layOut);

    // Opens the box in the client's dialog manager with this record as its
    // parameter; nothing for another kind or without a client.
    void Show() const;
    // The same in a given manager; whether a box opened.
    bool ShowIn(DialogManager& manager) const;

    std::string text;
    std::string title;
    int32_t kind = kNotice;
    int32_t valueA = 0;
    int32_t valueB = 0;
    int32_t scriptId = 0;
};
