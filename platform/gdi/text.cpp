// text.cpp: TextOutA, GetTextExtentPoint32A and DrawTextA over the sized faces of font_cache:
// CP932 strings, cell boxes tmHeight high, opaque or transparent backgrounds, DrawTextA's line
// breaks, alignment, clipping, measuring and '&' prefixes.
// Limits: no right-to-left, no ellipses, no DT_EDITCONTROL; DT_WORDBREAK never splits a word.
#include "font_face.h"
#include "text_decode.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace plat::gdi;

namespace {

// Longest string accepted, in bytes: far beyond any text a window shows, and short enough that
// positions and widths stay well inside 32-bit arithmetic.
constexpr int kMaxTextLength = 32767;
constexpr int kTabStopChars = 8;
// Coordinates further out than this lie off every surface; keeping them there lets the
// arithmetic below stay free of overflow whatever x, y and rectangles the caller passes.
constexpr int64_t kCoordinateLimit = int64_t{1} << 28;

int Clamped(int64_t value) {
    return static_cast<int>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit));
}
RECT ClampedRect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return RECT{Clamped(left), Clamped(top), Clamped(right), Clamped(bottom)};
}
bool OnSomeSurface(int64_t x, int64_t y) {
    return x > -kCoordinateLimit && x < kCoordinateLimit && y > -kCoordinateLimit &&
           y < kCoordinateLimit;
}

// Pen positions before each character and after the last (positions[n] is the width).
// `tabWidth` > 0 expands tabs to the next multiple of it.
std::vector<int> PenPositions(text::SizedFace* face, const std::vector<char32_t>& chars,
                              int tabWidth = 0) {
    std::vector<int> positions(chars.size() + 1, 0);
    int pen = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        positions[i] = pen;
        if (chars[i] == '\t' && tabWidth > 0) {
            pen = (pen / tabWidth + 1) * tabWidth;
        } else {
            pen += text::GlyphOf(face, chars[i]).advance;
        }
    }
    positions[chars.size()] = pen;
    return positions;
}

// The width PenPositions would end with, without keeping the positions.
int RunWidth(text::SizedFace* face, const std::vector<char32_t>& chars, int tabWidth = 0) {
    int pen = 0;
    for (char32_t c : chars) {
        if (c == '\t' && tabWidth > 0)
            pen = (pen / tabWidth + 1) * tabWidth;
        else
            pen += text::GlyphOf(face, c).advance;
    }
    return pen;
}

// What one run of text draws, besides the glyphs themselves.
struct RunStyle {
    bool glyphs = true;        // false: only the underlines of prefixed characters
    bool opaque = false;       // fill the cell box with the background colour first
    bool underlineAll = false; // the font's own underline
    bool strikeOut = false;
    const std::vector<uint8_t>* prefixed = nullptr; // characters to underline (mnemonics)
    const RECT* clip = nullptr;                     // logical; null: only the DC's own clip
    int tabWidth = 0;
};

void DrawRun(DC* dc, text::SizedFace* face, int64_t x, int64_t top,
             const std::vector<char32_t>& chars, const RunStyle& style) {
    const TEXTMETRICA& metrics = text::MetricsOf(face);
    // Each glyph is looked up once for its advance and its picture. The scratch lists are
    // reused from run to run (the layer draws on one thread, and a run calls nothing that
    // draws text), so a run allocates nothing once they have grown.
    static std::vector<int> positions;
    static std::vector<const text::Glyph*> glyphs;
    positions.assign(chars.size() + 1, 0);
    glyphs.assign(chars.size(), nullptr);
    int pen = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        positions[i] = pen;
        if (chars[i] == '\t' && style.tabWidth > 0) {
            pen = (pen / style.tabWidth + 1) * style.tabWidth;
        } else {
            glyphs[i] = &text::GlyphOf(face, chars[i]);
            pen += glyphs[i]->advance;
        }
    }
    positions[chars.size()] = pen;
    int width = pen;
    int64_t baseline = top + metrics.tmAscent;

    if (style.opaque && width > 0) {
        FillSolid(dc, ClampedRect(x, top, x + width, top + metrics.tmHeight), dc->bkColor,
                  style.clip);
    }
    if (style.glyphs) {
        for (size_t i = 0; i < chars.size(); ++i) {
            if (!glyphs[i]) continue; // a tab
            const text::Glyph& glyph = *glyphs[i];
            int64_t glyphX = x + positions[i] + glyph.left, glyphY = baseline - glyph.top;
            if (glyph.width == 0 || glyph.height == 0 || !OnSomeSurface(glyphX, glyphY)) continue;
            PaintMask(dc, static_cast<int>(glyphX), static_cast<int>(glyphY), glyph.width,
                      glyph.height, glyph.bits.data(), glyph.stride, dc->textColor, style.clip);
        }
    }

    int64_t underlineTop = baseline + text::UnderlineOffset(face);
    int thickness = text::UnderlineThickness(face);
    if (style.glyphs && style.underlineAll && width > 0) {
        FillSolid(dc, ClampedRect(x, underlineTop, x + width, underlineTop + thickness),
                  dc->textColor, style.clip);
    }
    if (style.glyphs && style.strikeOut && width > 0) {
        int64_t strikeTop = baseline - metrics.tmAscent / 3;
        FillSolid(dc, ClampedRect(x, strikeTop, x + width, strikeTop + thickness), dc->textColor,
                  style.clip);
    }
    if (style.prefixed) {
        for (size_t i = 0; i < chars.size(); ++i) {
            if (!(*style.prefixed)[i]) continue;
            RECT line = ClampedRect(x + positions[i], underlineTop, x + positions[i + 1],
                                    underlineTop + thickness);
            FillSolid(dc, line, dc->textColor, style.clip);
        }
    }
}

// Bytes of a (count, text) pair as the A functions take it; false for what they refuse.
bool AcceptText(LPCSTR text, int count) {
    if (count < 0 || count > kMaxTextLength) return false;
    return text || count == 0;
}

// One line of DrawTextA after prefixes are taken out: the characters shown and, for each,
// whether it carries a mnemonic underline.
struct Line {
    std::vector<char32_t> chars;
    std::vector<uint8_t> prefixed;
    int width = 0;
};

bool IsLineBreak(char32_t c) {
    return c == '\n' || c == '\r';
}

// Splits at CR LF, LF or CR (unless single-line); a break at the very end starts no line.
std::vector<Line> SplitLines(const std::vector<char32_t>& chars, bool singleLine, bool prefixes) {
    std::vector<Line> lines;
    size_t i = 0;
    while (i < chars.size()) {
        Line line;
        line.chars.reserve(chars.size() - i);
        line.prefixed.reserve(chars.size() - i);
        while (i < chars.size() && !(IsLineBreak(chars[i]) && !singleLine)) {
            char32_t c = chars[i++];
            if (prefixes && c == '&') {
                if (i < chars.size() && !(IsLineBreak(chars[i]) && !singleLine)) {
                    c = chars[i++];
                    line.chars.push_back(c);
                    line.prefixed.push_back(c != '&'); // "&&" shows one ampersand, no underline
                    continue;
                }
                // A final '&' prefixes nothing and is shown as it stands.
            }
            line.chars.push_back(c);
            line.prefixed.push_back(0);
        }
        if (i < chars.size() && chars[i] == '\r' && i + 1 < chars.size() && chars[i + 1] == '\n') {
            ++i;
        }
        if (i < chars.size()) ++i; // the line break itself
        lines.push_back(std::move(line));
    }
    return lines;
}

// Breaks lines wider than `width` at spaces; a word wider than the rectangle keeps a line of
// its own. The space at a break is dropped.
std::vector<Line> WrapLines(std::vector<Line> lines, text::SizedFace* face, int width,
                            int tabWidth) {
    std::vector<Line> wrapped;
    for (Line& line : lines) {
        size_t start = 0;
        while (true) {
            Line rest;
            rest.chars.assign(line.chars.begin() + start, line.chars.end());
            rest.prefixed.assign(line.prefixed.begin() + start, line.prefixed.end());
            std::vector<int> positions = PenPositions(face, rest.chars, tabWidth);
            if (positions.back() <= width) {
                wrapped.push_back(std::move(rest));
                break;
            }
            // The last space before the overflow, else the first space after it.
            size_t breakAt = rest.chars.size();
            for (size_t i = 0; i < rest.chars.size(); ++i) {
                if (rest.chars[i] != ' ') continue;
                if (positions[i] <= width || breakAt == rest.chars.size()) breakAt = i;
                if (positions[i] > width) break;
            }
            if (breakAt == rest.chars.size() || breakAt == 0) {
                if (breakAt == 0) { // a leading space: drop it and try again
                    ++start;
                    continue;
                }
                wrapped.push_back(std::move(rest));
                break;
            }
            Line head;
            head.chars.assign(rest.chars.begin(), rest.chars.begin() + breakAt);
            head.prefixed.assign(rest.prefixed.begin(), rest.prefixed.begin() + breakAt);
            wrapped.push_back(std::move(head));
            start += breakAt + 1;
        }
    }
    return wrapped;
}

} // namespace

BOOL WINAPI TextOutA(HDC handle, int x, int y, LPCSTR text, int count) {
    DC* dc = LookupDC(handle);
    if (!dc || !AcceptText(text, count)) return FALSE;
    if (count == 0) return TRUE;

    text::SizedFace* face = text::FaceOfDC(dc);
    const TEXTMETRICA& metrics = text::MetricsOf(face);
    std::vector<char32_t> chars = text::DecodeCp932(text, static_cast<size_t>(count));
    int width = RunWidth(face, chars);

    bool updateCurrentPosition = (dc->textAlign & TA_UPDATECP) != 0;
    if (updateCurrentPosition) {
        x = dc->currentPosition.x;
        y = dc->currentPosition.y;
    }
    int left = x;
    switch (dc->textAlign & (TA_LEFT | TA_RIGHT | TA_CENTER)) {
    case TA_RIGHT:
        left = x - width;
        break;
    case TA_CENTER:
        left = x - width / 2;
        break;
    default:
        break;
    }
    int top = y;
    switch (dc->textAlign & (TA_TOP | TA_BOTTOM | TA_BASELINE)) {
    case TA_BASELINE:
        top = y - metrics.tmAscent;
        break;
    case TA_BOTTOM:
        top = y - metrics.tmHeight;
        break;
    default:
        break;
    }

    RunStyle style;
    style.opaque = dc->bkMode == OPAQUE;
    if (dc->font) {
        style.underlineAll = dc->font->logfont.lfUnderline != 0;
        style.strikeOut = dc->font->logfont.lfStrikeOut != 0;
    }
    DrawRun(dc, face, left, top, chars, style);

    if (updateCurrentPosition) {
        switch (dc->textAlign & (TA_LEFT | TA_RIGHT | TA_CENTER)) {
        case TA_RIGHT:
            dc->currentPosition.x = x - width;
            break;
        case TA_CENTER:
            break;
        default:
            dc->currentPosition.x = x + width;
            break;
        }
    }
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC handle, LPCSTR text, int count, LPSIZE size) {
    DC* dc = LookupDC(handle);
    if (!dc || !size || !AcceptText(text, count)) return FALSE;
    text::SizedFace* face = text::FaceOfDC(dc);
    std::vector<char32_t> chars = text::DecodeCp932(text, static_cast<size_t>(count));
    size->cx = RunWidth(face, chars);
    size->cy = text::MetricsOf(face).tmHeight;
    return TRUE;
}

int WINAPI DrawTextA(HDC handle, LPCSTR text, int count, LPRECT rect, UINT format) {
    DC* dc = LookupDC(handle);
    if (!dc || !rect || !text) return 0;
    if (count < 0) count = static_cast<int>(strnlen(text, kMaxTextLength + 1));
    if (!AcceptText(text, count)) return 0;

    text::SizedFace* face = text::FaceOfDC(dc);
    const TEXTMETRICA& metrics = text::MetricsOf(face);
    bool singleLine = (format & DT_SINGLELINE) != 0;
    bool prefixes = (format & DT_NOPREFIX) == 0;
    int tabWidth = (format & DT_EXPANDTABS) ? kTabStopChars * metrics.tmAveCharWidth : 0;
    int lineHeight =
        metrics.tmHeight + ((format & DT_EXTERNALLEADING) ? metrics.tmExternalLeading : 0);

    std::vector<Line> lines =
        SplitLines(text::DecodeCp932(text, static_cast<size_t>(count)), singleLine, prefixes);
    if ((format & DT_WORDBREAK) && !singleLine) {
        lines =
            WrapLines(std::move(lines), face, Clamped(int64_t{rect->right} - rect->left), tabWidth);
    }
    int widest = 0;
    for (Line& line : lines) {
        line.width = RunWidth(face, line.chars, tabWidth);
        widest = std::max(widest, line.width);
    }
    // An empty text still measures one line high (the rectangle stays empty), as on Windows.
    int textHeight = static_cast<int>(std::max<size_t>(lines.size(), 1)) * lineHeight;

    if (format & DT_CALCRECT) {
        rect->right = Clamped(int64_t{rect->left} + widest);
        rect->bottom = Clamped(int64_t{rect->top} + (lines.empty() ? 0 : textHeight));
        return textHeight;
    }

    int64_t top = rect->top;
    if (singleLine && (format & DT_VCENTER)) {
        top = rect->top + (int64_t{rect->bottom} - rect->top - lineHeight) / 2;
    } else if (singleLine && (format & DT_BOTTOM)) {
        top = int64_t{rect->bottom} - lineHeight;
    }

    RECT clip = *rect;
    RunStyle style;
    style.glyphs = (format & DT_PREFIXONLY) == 0;
    style.opaque = dc->bkMode == OPAQUE && style.glyphs;
    style.clip = (format & DT_NOCLIP) ? nullptr : &clip;
    style.tabWidth = tabWidth;
    if (dc->font) {
        style.underlineAll = dc->font->logfont.lfUnderline != 0;
        style.strikeOut = dc->font->logfont.lfStrikeOut != 0;
    }
    bool showPrefixes = prefixes && (format & DT_HIDEPREFIX) == 0;

    int64_t y = top;
    for (const Line& line : lines) {
        int64_t x = rect->left;
        if (format & DT_CENTER) {
            x = rect->left + (int64_t{rect->right} - rect->left - line.width) / 2;
        } else if (format & DT_RIGHT) {
            x = int64_t{rect->right} - line.width;
        }
        style.prefixed = showPrefixes ? &line.prefixed : nullptr;
        DrawRun(dc, face, x, y, line.chars, style);
        y += lineHeight;
    }

    if (singleLine && (format & (DT_VCENTER | DT_BOTTOM))) {
        return Clamped(top - rect->top + lineHeight);
    }
    return textHeight;
}
