// font_face.h: resolved, sized font faces for the text files of gdi/: fontconfig picks the file,
// FreeType renders monochrome glyphs, and a process-wide cache shares faces between fonts.
// Limits: no lfWidth scaling, no escapement or orientation; one GUI thread draws at a time.
#pragma once

#include "gdi_private.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat::gdi::text {

// One rendered glyph: a 1-bit mask (rows of `stride` bytes, most significant bit first) whose
// top-left lies `left` pixels right of the pen and `top` pixels above the baseline.
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> bits;
};

struct SizedFace;

// The face a font draws with, resolved and sized on first use; the font holds a reference,
// released when DeleteObject ends it. Never null: a missing face falls back to any installed
// face, and with no fonts at all to an empty face of the requested metrics.
SizedFace* FaceOf(Font* font);

// The face for a DC's selected font (the system default when the DC has none).
SizedFace* FaceOfDC(DC* dc);

// Windows-style metrics of the face, as GetTextMetricsA reports them.
const TEXTMETRICA& MetricsOf(const SizedFace* face);

// Where the underline lies: pixels below the baseline and its thickness.
int UnderlineOffset(const SizedFace* face);
int UnderlineThickness(const SizedFace* face);

// The family name of the file in use (e.g. "Liberation Serif").
const std::string& FamilyOf(const SizedFace* face);

// The glyph of a Unicode code point; a code point the face lacks comes from a Japanese face
// of the same size, else the face's missing-glyph box. The reference stays valid while the
// face lives.
const Glyph& GlyphOf(SizedFace* face, char32_t codePoint);

// How many sized faces are held (in use or kept for reuse), for tests of the cache.
int CachedFaceCount();

} // namespace plat::gdi::text
