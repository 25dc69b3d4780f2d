// font_cache.cpp: font resolution (fontconfig), sized FreeType faces with Windows-style metrics,
// and the monochrome glyph cache. Fonts share sized faces; unused faces are kept for reuse (the
// clock creates and deletes its font every second), the oldest beyond a small number freed.
// Limits: synthetic bold and italic are simple (one-pixel smear, outline shear); no kerning.
#include "font_face.h"

#include "text_decode.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BITMAP_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace plat::gdi::text {

// Sizes beyond these are clamped: a glyph of 2048 pixels is already larger than any screen
// the clock runs on, and larger ones would only cost memory.
constexpr int kMaxPixelHeight = 2048;
// lfHeight 0 asks for the default: a 16-pixel cell, the height of the classic system font.
constexpr int kDefaultCellHeight = 16;
// Unused sized faces kept for reuse.
constexpr size_t kMaxIdleFaces = 16;

namespace {

// Where a font request led: one face of one file, and what must be synthesised.
struct FaceFile {
    std::string path; // empty: no installed face at all
    int index = 0;
    std::string family;
    bool japanese = false; // the file covers Japanese
    bool bold = false;     // the file itself is bold
    bool italic = false;
};

struct ResolveKey {
    std::string name;
    bool wantJapanese;
    bool bold;
    bool italic;
    int genericFamily;
    auto operator<=>(const ResolveKey&) const = default;
};

struct SizeKey {
    std::string path;
    int index;
    int height; // lfHeight after clamping and defaulting, Windows sign convention
    bool syntheticBold;
    bool syntheticItalic;
    int reportedWeight;
    int charSet;
    auto operator<=>(const SizeKey&) const = default;
};

} // namespace

struct SizedFace {
    SizeKey key;
    FaceFile file;
    FT_Face ft = nullptr;
    int pixelsPerEm = 0;
    TEXTMETRICA metrics{};
    int underlineOffset = 1;
    int underlineThickness = 1;
    std::unordered_map<char32_t, Glyph> glyphs;
    // The ASCII entries of `glyphs` once made, read without the cache's lock: a clock's text
    // looks up some sixty glyphs a second. Map entries never move, so the pointers stay valid.
    std::array<std::atomic<const Glyph*>, 128> asciiGlyphs{};
    SizedFace* fallback = nullptr; // Japanese face for code points this one lacks
    bool fallbackResolved = false;
    int references = 0;
    std::list<SizedFace*>::iterator idlePosition;
    bool idle = false;
};

namespace {

// A Windows face name and the installed families that stand in for it, metric-compatible
// where such a family exists.
struct FaceAlias {
    const char* windowsName; // UTF-8
    const char* families[3];
    bool japanese;
};

constexpr FaceAlias kFaceAliases[] = {
    {"Times New Roman", {"Liberation Serif", "Tinos", "DejaVu Serif"}, false},
    {"Arial", {"Liberation Sans", "Arimo", "DejaVu Sans"}, false},
    {"Courier New", {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}, false},
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans", nullptr}, false},
    {"MS Shell Dlg", {"Liberation Sans", "DejaVu Sans", nullptr}, false},
    {"MS PGothic", {"IPAPGothic", "VL PGothic", "Noto Sans CJK JP"}, true},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
     {"IPAPGothic", "VL PGothic", "Noto Sans CJK JP"},
     true}, // ＭＳ Ｐゴシック
    {"MS UI Gothic", {"IPAPGothic", "VL PGothic", "Noto Sans CJK JP"}, true},
    {"MS Gothic", {"IPAGothic", "VL Gothic", "Noto Sans Mono CJK JP"}, true},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
     {"IPAGothic", "VL Gothic", "Noto Sans Mono CJK JP"},
     true}, // ＭＳ ゴシック
    {"MS PMincho", {"IPAPMincho", "Noto Serif CJK JP", nullptr}, true},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE6\x98\x8E\xE6\x9C\x9D",
     {"IPAPMincho", "Noto Serif CJK JP", nullptr},
     true}, // ＭＳ Ｐ明朝
    {"MS Mincho", {"IPAMincho", "Noto Serif CJK JP", nullptr}, true},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D",
     {"IPAMincho", "Noto Serif CJK JP", nullptr},
     true}, // ＭＳ 明朝
};

bool EqualsIgnoringAsciiCase(const std::string& a, const char* b) {
    size_t length = std::strlen(b);
    if (a.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const FaceAlias* FindAlias(const std::string& name) {
    for (const FaceAlias& alias : kFaceAliases) {
        if (EqualsIgnoringAsciiCase(name, alias.windowsName)) return &alias;
    }
    return nullptr;
}

// The face name of a LOGFONTA, CP932 bytes, as UTF-8 (what fontconfig speaks).
std::string FaceNameToUtf8(const char* name, size_t maxBytes) {
    return Cp932ToUtf8(name, strnlen(name, maxBytes));
}

std::string PatternString(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

bool CoversJapanese(FcPattern* pattern) {
    FcLangSet* languages = nullptr;
    if (FcPatternGetLangSet(pattern, FC_LANG, 0, &languages) != FcResultMatch) return false;
    return FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) !=
           FcLangDifferentLang;
}

FaceFile FaceFileOf(FcPattern* match) {
    FaceFile file;
    file.path = PatternString(match, FC_FILE);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) file.index = index;
    file.family = PatternString(match, FC_FAMILY);
    file.japanese = CoversJapanese(match);
    // fontconfig reports the weight and slant it would synthesise (with embolden or a shear
    // matrix); only what the file itself has counts here, the rest is drawn by this layer.
    FcBool emboldened = FcFalse;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &emboldened);
    FcMatrix* shear = nullptr;
    bool sheared =
        FcPatternGetMatrix(match, FC_MATRIX, 0, &shear) == FcResultMatch && shear && shear->xy != 0;
    int weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch) {
        file.bold = weight >= FC_WEIGHT_DEMIBOLD && !emboldened;
    }
    int slant = FC_SLANT_ROMAN;
    if (FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch) {
        file.italic = slant != FC_SLANT_ROMAN && !sheared;
    }
    return file;
}

// Best installed match for a pattern, or null.
FcPattern* MatchPattern(FcPattern* pattern) {
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match && PatternString(match, FC_FILE).empty()) {
        FcPatternDestroy(match);
        return nullptr;
    }
    return match;
}

FcPattern* NewPattern(bool bold, bool italic, bool japanese) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (japanese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    return pattern;
}

// Any installed outline face, for when matching found nothing usable.
FaceFile AnyInstalledFace() {
    FaceFile file;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_LANG, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    if (fonts && fonts->nfont > 0) file = FaceFileOf(fonts->fonts[0]);
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return file;
}

FaceFile Resolve(const ResolveKey& key) {
    std::vector<std::string> families;
    if (!key.name.empty()) families.push_back(key.name);
    if (const FaceAlias* alias = FindAlias(key.name)) {
        for (const char* family : alias->families) {
            if (family) families.push_back(family);
        }
    }
    if (key.name.empty() && key.wantJapanese) families.push_back("IPAPGothic");
    if (families.empty()) {
        families.push_back(key.genericFamily == FF_ROMAN    ? "serif"
                           : key.genericFamily == FF_MODERN ? "monospace"
                                                            : "sans-serif");
    }

    FcPattern* pattern = NewPattern(key.bold, key.italic, key.wantJapanese);
    for (const std::string& family : families) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPattern* match = MatchPattern(pattern);
    FcPatternDestroy(pattern);

    // A Japanese request must end on a Japanese face even when the named family is missing
    // or does not cover Japanese: ask for the language alone.
    if (key.wantJapanese && (!match || !CoversJapanese(match))) {
        if (match) FcPatternDestroy(match);
        FcPattern* japanese = NewPattern(key.bold, key.italic, true);
        match = MatchPattern(japanese);
        FcPatternDestroy(japanese);
    }
    FaceFile file = match ? FaceFileOf(match) : AnyInstalledFace();
    if (match) FcPatternDestroy(match);
    return file;
}

int RoundToInt(double value) {
    return static_cast<int>(std::lround(value));
}

// The average character width in font units as the first OS/2 tables defined it: lowercase
// letters and the space weighted by their frequency in English. Windows reports
// tmAveCharWidth from that field; newer tables average every glyph instead, which would make
// a metric-compatible face report a different width. 0 when a letter is missing.
double WeightedLowercaseWidth(FT_Face face) {
    static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                         56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
    double sum = 0;
    for (int i = 0; i < 27; ++i) {
        FT_UInt index = FT_Get_Char_Index(face, i < 26 ? 'a' + i : ' ');
        FT_Fixed advance = 0;
        if (index == 0 || FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
        sum += static_cast<double>(advance) * kWeights[i];
    }
    return sum / 1000;
}

class FontCache {
  public:
    FontCache() {
        FcInit();
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }

    std::recursive_mutex mutex;

    const FaceFile& ResolveFile(const ResolveKey& key) {
        auto found = resolved_.find(key);
        if (found != resolved_.end()) return found->second;
        return resolved_.emplace(key, Resolve(key)).first->second;
    }

    SizedFace* Acquire(const SizeKey& key, const FaceFile& file) {
        auto found = faces_.find(key);
        SizedFace* face = nullptr;
        if (found != faces_.end()) {
            face = found->second.get();
        } else {
            auto created = std::make_unique<SizedFace>();
            created->key = key;
            created->file = file;
            OpenAndMeasure(*created);
            face = created.get();
            faces_.emplace(key, std::move(created));
        }
        if (face->idle) {
            idle_.erase(face->idlePosition);
            face->idle = false;
        }
        ++face->references;
        return face;
    }

    void Release(SizedFace* face) {
        if (!face || face->references <= 0) return;
        if (--face->references > 0) return;
        face->idlePosition = idle_.insert(idle_.end(), face);
        face->idle = true;
        while (idle_.size() > kMaxIdleFaces) {
            SizedFace* oldest = idle_.front();
            idle_.pop_front();
            oldest->idle = false;
            Destroy(oldest);
        }
    }

    int FaceCount() const { return static_cast<int>(faces_.size()); }

  private:
    void Destroy(SizedFace* face) {
        SizedFace* fallback = face->fallback;
        if (face->ft) FT_Done_Face(face->ft);
        SizeKey key = face->key;
        faces_.erase(key); // frees `face`
        Release(fallback);
    }

    void OpenAndMeasure(SizedFace& face) {
        const SizeKey& key = face.key;
        if (library_ && !face.file.path.empty()) {
            if (FT_New_Face(library_, face.file.path.c_str(), face.file.index, &face.ft) != 0) {
                face.ft = nullptr;
            }
        }
        if (face.ft && !FT_IS_SCALABLE(face.ft)) {
            FT_Done_Face(face.ft);
            face.ft = nullptr;
        }

        double unitsPerEm = face.ft ? face.ft->units_per_EM : 1000.0;
        double winAscent = 800, winDescent = 200;
        const TT_OS2* os2 =
            face.ft ? static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face.ft, FT_SFNT_OS2)) : nullptr;
        const TT_HoriHeader* hhea =
            face.ft ? static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face.ft, FT_SFNT_HHEA))
                    : nullptr;
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            winAscent = os2->usWinAscent;
            winDescent = os2->usWinDescent;
        } else if (face.ft && face.ft->ascender - face.ft->descender > 0) {
            winAscent = face.ft->ascender;
            winDescent = -face.ft->descender;
        }

        // Windows: a positive height is the cell (win ascent + descent), a negative one the em.
        int ascent, descent;
        double scale;
        if (key.height > 0) {
            scale = key.height / (winAscent + winDescent);
            face.pixelsPerEm = std::max(1, RoundToInt(unitsPerEm * scale));
            ascent = RoundToInt(winAscent * scale);
            descent = key.height - ascent;
        } else {
            face.pixelsPerEm = -key.height;
            scale = face.pixelsPerEm / unitsPerEm;
            ascent = RoundToInt(winAscent * scale);
            descent = RoundToInt(winDescent * scale);
        }
        if (face.ft) FT_Set_Pixel_Sizes(face.ft, 0, face.pixelsPerEm);

        TEXTMETRICA& tm = face.metrics;
        tm.tmHeight = ascent + descent;
        tm.tmAscent = ascent;
        tm.tmDescent = descent;
        tm.tmInternalLeading = std::max(0, tm.tmHeight - face.pixelsPerEm);
        if (hhea) {
            double hheaHeight = hhea->Ascender - hhea->Descender + hhea->Line_Gap;
            tm.tmExternalLeading =
                std::max(0, RoundToInt((hheaHeight - (winAscent + winDescent)) * scale));
        }
        double lowercaseWidth =
            face.ft && (!os2 || os2->version >= 3) ? WeightedLowercaseWidth(face.ft) : 0;
        if (lowercaseWidth > 0) {
            tm.tmAveCharWidth = RoundToInt(lowercaseWidth * scale);
        } else if (os2 && os2->xAvgCharWidth > 0) {
            tm.tmAveCharWidth = RoundToInt(os2->xAvgCharWidth * scale);
        } else {
            tm.tmAveCharWidth = std::max(1, face.pixelsPerEm / 2);
        }
        // Windows reports the width of the font's bounding box, wider than any advance.
        tm.tmMaxCharWidth = face.ft ? RoundToInt((face.ft->bbox.xMax - face.ft->bbox.xMin) * scale)
                                    : face.pixelsPerEm;
        if (key.syntheticBold) {
            tm.tmAveCharWidth += 1;
            tm.tmMaxCharWidth += 1;
        }
        tm.tmAveCharWidth = std::max<LONG>(1, tm.tmAveCharWidth);
        tm.tmMaxCharWidth = std::max(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        tm.tmWeight = key.reportedWeight;
        tm.tmOverhang = 0;
        tm.tmDigitizedAspectX = 96;
        tm.tmDigitizedAspectY = 96;
        tm.tmFirstChar = os2 ? static_cast<BYTE>(std::min<int>(os2->usFirstCharIndex, 0xFF)) : 0x20;
        tm.tmLastChar = os2 ? static_cast<BYTE>(std::min<int>(os2->usLastCharIndex, 0xFF)) : 0xFF;
        tm.tmDefaultChar = os2 && os2->version >= 2 && os2->usDefaultChar < 0x100
                               ? static_cast<BYTE>(os2->usDefaultChar)
                               : 0x1F;
        tm.tmBreakChar = os2 && os2->version >= 2 && os2->usBreakChar < 0x100
                             ? static_cast<BYTE>(os2->usBreakChar)
                             : 0x20;
        tm.tmItalic = key.syntheticItalic || face.file.italic;
        BYTE pitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE;
        if (!(face.ft && FT_IS_FIXED_WIDTH(face.ft))) pitchAndFamily |= TMPF_FIXED_PITCH;
        int familyClass = os2 ? (os2->sFamilyClass >> 8) & 0xFF : 0;
        if ((familyClass >= 1 && familyClass <= 5) || familyClass == 7) {
            pitchAndFamily |= FF_ROMAN;
        } else if (familyClass == 8) {
            pitchAndFamily |= FF_SWISS;
        }
        tm.tmPitchAndFamily = pitchAndFamily;
        tm.tmCharSet = static_cast<BYTE>(key.charSet);

        if (face.ft && face.ft->underline_thickness > 0) {
            face.underlineOffset = std::max(1, RoundToInt(-face.ft->underline_position * scale));
            face.underlineThickness = std::max(1, RoundToInt(face.ft->underline_thickness * scale));
        }
        face.underlineOffset = std::min<int>(face.underlineOffset, std::max<LONG>(1, descent - 1));
    }

    FT_Library library_ = nullptr;
    std::map<ResolveKey, FaceFile> resolved_;
    std::map<SizeKey, std::unique_ptr<SizedFace>> faces_;
    std::list<SizedFace*> idle_;
};

// Never destroyed: fonts may still be deleted by other static destructors at exit.
FontCache& Cache() {
    static FontCache* cache = new FontCache;
    return *cache;
}

void ReleaseFace(void* face) {
    FontCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.Release(static_cast<SizedFace*>(face));
}

int ClampedHeight(LONG height) {
    if (height == 0) return kDefaultCellHeight;
    int64_t h = std::clamp<int64_t>(height, -kMaxPixelHeight, kMaxPixelHeight);
    return static_cast<int>(h);
}

bool NameLooksJapanese(const std::string& utf8Name) {
    if (const FaceAlias* alias = FindAlias(utf8Name)) return alias->japanese;
    return std::any_of(utf8Name.begin(), utf8Name.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

SizedFace* AcquireFor(const LOGFONTA& logfont) {
    std::string name = FaceNameToUtf8(logfont.lfFaceName, LF_FACESIZE);
    bool wantBold = logfont.lfWeight >= FW_SEMIBOLD;
    bool wantItalic = logfont.lfItalic != 0;
    bool wantJapanese = logfont.lfCharSet == SHIFTJIS_CHARSET || NameLooksJapanese(name);
    int generic = logfont.lfPitchAndFamily & 0xF0;
    if ((logfont.lfPitchAndFamily & 0x03) == FIXED_PITCH) generic = FF_MODERN;

    FontCache& cache = Cache();
    const FaceFile& file = cache.ResolveFile({name, wantJapanese, wantBold, wantItalic, generic});
    bool syntheticBold = wantBold && !file.bold;
    bool syntheticItalic = wantItalic && !file.italic;
    int weight = logfont.lfWeight == FW_DONTCARE ? FW_NORMAL : logfont.lfWeight;
    if (!syntheticBold) weight = file.bold ? std::max(weight, FW_BOLD) : FW_NORMAL;
    int charSet = logfont.lfCharSet;
    if (charSet == DEFAULT_CHARSET) charSet = file.japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
    if (wantJapanese && file.japanese) charSet = SHIFTJIS_CHARSET;

    SizeKey key{file.path,     file.index,      ClampedHeight(logfont.lfHeight),
                syntheticBold, syntheticItalic, weight,
                charSet};
    return cache.Acquire(key, file);
}

// Copies a rendered FreeType bitmap into a 1-bit glyph, thresholding grey pixels.
void CopyBitmap(const FT_Bitmap& bitmap, Glyph& glyph) {
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.stride = (glyph.width + 7) / 8;
    glyph.bits.assign(static_cast<size_t>(glyph.stride) * glyph.height, 0);
    for (int y = 0; y < glyph.height; ++y) {
        const unsigned char* row =
            bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch; // pitch may be negative
        uint8_t* out = glyph.bits.data() + static_cast<size_t>(y) * glyph.stride;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            std::memcpy(out, row, glyph.stride);
            if (glyph.width % 8)
                out[glyph.stride - 1] &= static_cast<uint8_t>(0xFF00 >> (glyph.width % 8));
        } else {
            for (int x = 0; x < glyph.width; ++x) {
                if (row[x] >= 128) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
    }
}

// Widens every stroke by one pixel to the right: Windows' simulated bold.
void Embolden(Glyph& glyph) {
    if (glyph.width == 0 || glyph.height == 0) return;
    int width = glyph.width + 1;
    int stride = (width + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * glyph.height, 0);
    for (int y = 0; y < glyph.height; ++y) {
        const uint8_t* in = glyph.bits.data() + static_cast<size_t>(y) * glyph.stride;
        uint8_t* out = bits.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < glyph.width; ++x) {
            if (in[x / 8] & (0x80 >> (x % 8))) {
                out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                out[(x + 1) / 8] |= static_cast<uint8_t>(0x80 >> ((x + 1) % 8));
            }
        }
    }
    glyph.width = width;
    glyph.stride = stride;
    glyph.bits = std::move(bits);
}

Glyph Render(SizedFace& face, FT_UInt index) {
    Glyph glyph;
    const SizeKey& key = face.key;
    if (!face.ft) {
        glyph.advance = std::max(1, face.pixelsPerEm / 2);
        return glyph;
    }
    FT_Int32 flags = FT_LOAD_TARGET_MONO;
    if (key.syntheticItalic) flags |= FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face.ft, index, flags) != 0) {
        glyph.advance = std::max(1, face.pixelsPerEm / 2);
        return glyph;
    }
    FT_GlyphSlot slot = face.ft->glyph;
    if (key.syntheticItalic && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
        return glyph;
    }
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ||
        slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        CopyBitmap(slot->bitmap, glyph);
    }
    if (key.syntheticBold) {
        Embolden(glyph);
        glyph.advance += 1;
    }
    return glyph;
}

SizedFace* FallbackOf(SizedFace& face) {
    if (face.fallbackResolved) return face.fallback;
    face.fallbackResolved = true;
    if (face.file.japanese) return nullptr;
    LOGFONTA logfont{};
    logfont.lfHeight = -std::max(1, face.pixelsPerEm);
    logfont.lfWeight = face.key.syntheticBold || face.file.bold ? FW_BOLD : FW_NORMAL;
    logfont.lfItalic = face.key.syntheticItalic || face.file.italic;
    logfont.lfCharSet = SHIFTJIS_CHARSET;
    SizedFace* fallback = AcquireFor(logfont);
    if (fallback->file.path == face.file.path || !fallback->ft) {
        Cache().Release(fallback);
        return nullptr;
    }
    face.fallback = fallback;
    return fallback;
}

} // namespace

SizedFace* FaceOf(Font* font) {
    if (!font) return nullptr;
    if (font->face && font->releaseFace == &ReleaseFace) return static_cast<SizedFace*>(font->face);
    FontCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    SizedFace* face = AcquireFor(font->logfont);
    if (font->face && font->releaseFace) font->releaseFace(font->face);
    font->face = face;
    font->releaseFace = &ReleaseFace;
    return face;
}

SizedFace* FaceOfDC(DC* dc) {
    if (dc && dc->font) return FaceOf(dc->font);
    // A DC with no font selected draws with the system font: a 16-pixel cell, like the
    // classic System font, in the face that also covers the Japanese texts.
    static Font* systemFont = [] {
        auto* font = new Font;
        font->stock = true;
        font->logfont.lfHeight = kDefaultCellHeight;
        font->logfont.lfWeight = FW_NORMAL;
        font->logfont.lfCharSet = SHIFTJIS_CHARSET;
        return font;
    }();
    return FaceOf(systemFont);
}

const TEXTMETRICA& MetricsOf(const SizedFace* face) {
    return face->metrics;
}
int UnderlineOffset(const SizedFace* face) {
    return face->underlineOffset;
}
int UnderlineThickness(const SizedFace* face) {
    return face->underlineThickness;
}
const std::string& FamilyOf(const SizedFace* face) {
    return face->file.family;
}

namespace {

// A new glyph of `face`, under the cache's lock: the face's own, or the fallback face's for a
// code point beyond ASCII the face lacks.
Glyph MakeGlyph(SizedFace* face, char32_t codePoint) {
    FT_UInt index = face->ft ? FT_Get_Char_Index(face->ft, codePoint) : 0;
    if (index == 0 && codePoint >= 0x80) {
        if (SizedFace* fallback = FallbackOf(*face)) {
            if (FT_Get_Char_Index(fallback->ft, codePoint) != 0)
                return GlyphOf(fallback, codePoint);
        }
    }
    return Render(*face, index);
}

} // namespace

const Glyph& GlyphOf(SizedFace* face, char32_t codePoint) {
    const bool ascii = codePoint < 128;
    if (ascii) {
        if (const Glyph* known = face->asciiGlyphs[codePoint].load(std::memory_order_acquire))
            return *known;
    }
    FontCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    auto found = face->glyphs.find(codePoint);
    if (found == face->glyphs.end())
        found = face->glyphs.emplace(codePoint, MakeGlyph(face, codePoint)).first;
    if (ascii) face->asciiGlyphs[codePoint].store(&found->second, std::memory_order_release);
    return found->second;
}

int CachedFaceCount() {
    FontCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    return cache.FaceCount();
}

} // namespace plat::gdi::text

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a few hundred bytes while it parses its configuration files, once per
// process; that is the library's own leak, not one of this layer's, so LeakSanitizer is told.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
