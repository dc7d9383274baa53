/*
 * Maps each Anime4K mode to its name, its display text and the GLSL shader files that make it up.
 * The three functions are independent lookups by mode and share no mutable state. A new mode needs
 * an entry in all three: the name table here, and a case in both switches, which otherwise fall
 * through to the result for off. The file names carry no directory, so the caller has to locate
 * them.
 */
#include "models/local/anime_4k.h"

// The argument is unnamed and its value is never read; the same table comes back for each mode.
const EnumMeta &enumMeta(Anime4K)
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The names run in the same order as the cases of the switches below.
    static const EnumMeta meta{QStringLiteral("Anime4K"), {QStringLiteral("off"), QStringLiteral("modeAHQ"), QStringLiteral("modeBHQ"), QStringLiteral("modeCHQ"), QStringLiteral("modeAAHQ"), QStringLiteral("modeBBHQ"), QStringLiteral("modeCAHQ"), QStringLiteral("modeAFast"), QStringLiteral("modeBFast"), QStringLiteral("modeCFast"), QStringLiteral("modeAAFast"), QStringLiteral("modeBBFast"), QStringLiteral("modeCAFast")}};
    return meta;
}

QString displayText(Anime4K value)
{
    // There is no default case, so a compiler that checks enum switches can point out a mode
    // without a text.
    switch (value) {
    case Anime4K::off:
        return QStringLiteral("Off");
    case Anime4K::modeAHQ:
        return QStringLiteral("Mode A (HQ)");
    case Anime4K::modeBHQ:
        return QStringLiteral("Mode B (HQ)");
    case Anime4K::modeCHQ:
        return QStringLiteral("Mode C (HQ)");
    case Anime4K::modeAAHQ:
        return QStringLiteral("Mode A+A (HQ)");
    case Anime4K::modeBBHQ:
        return QStringLiteral("Mode B+B (HQ)");
    case Anime4K::modeCAHQ:
        return QStringLiteral("Mode C+A (HQ)");
    case Anime4K::modeAFast:
        return QStringLiteral("Mode A (Fast)");
    case Anime4K::modeBFast:
        return QStringLiteral("Mode B (Fast)");
    case Anime4K::modeCFast:
        return QStringLiteral("Mode C (Fast)");
    case Anime4K::modeAAFast:
        return QStringLiteral("Mode A+A (Fast)");
    case Anime4K::modeBBFast:
        return QStringLiteral("Mode B+B (Fast)");
    case Anime4K::modeCAFast:
        return QStringLiteral("Mode C+A (Fast)");
    }
    // Reached only by a value outside the cases, such as a number cast to the enum; it reads as
    // off, matching the empty shader list below.
    return QStringLiteral("Off");
}

// The list order is part of the mode, since a pass works on what earlier passes produced. HQ modes
// use VL networks first and M ones later; each Fast mode keeps its HQ twin's sequence with M first
// and S later.
QStringList shaderFiles(Anime4K value)
{
    switch (value) {
    case Anime4K::off:
        return QStringList{};
    case Anime4K::modeAHQ:
        // Two x2 upscales could turn 1080 lines into 4320; the AutoDownscalePre passes sit before
        // the second one to hold the size near the output.
        return QStringList{QStringLiteral("Anime4K_Clamp_Highlights.glsl"), QStringLiteral("Anime4K_Restore_CNN_VL.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_VL.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x2.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x4.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_M.glsl")};
    case Anime4K::modeBHQ:
        // Differs from mode A only in the Soft restore network.
        return QStringList{QStringLiteral("Anime4K_Clamp_Highlights.glsl"), QStringLiteral("Anime4K_Restore_CNN_Soft_VL.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_VL.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x2.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x4.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_M.glsl")};
    case Anime4K::modeCHQ:
        // One pass both denoises and upscales, so there is no separate restore and the list has
        // five files, not six.
        return QStringList{QStringLiteral("Anime4K_Clamp_Highlights.glsl"), QStringLiteral("Anime4K_Upscale_Denoise_CNN_x2_VL.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x2.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x4.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_M.glsl")};
    case Anime4K::modeAAHQ:
        // Mode A plus a second, smaller restore, placed before the downscale passes.
        return QStringList{QStringLiteral("Anime4K_Clamp_Highlights.glsl"), QStringLiteral("Anime4K_Restore_CNN_VL.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_VL.glsl"), QStringLiteral("Anime4K_Restore_CNN_M.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x2.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x4.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_M.glsl")};
    case Anime4K::modeBBHQ:
        // Here the second restore comes after the downscale passes, unlike in A+A.
        return QStringList{QStringLiteral("Anime4K_Clamp_Highlights.glsl"), QStringLiteral("Anime4K_Restore_CNN_Soft_VL.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_VL.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x2.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x4.glsl"), QStringLiteral("Anime4K_Restore_CNN_Soft_M.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_M.glsl")};
    case Anime4K::modeCAHQ:
        // Mode C's denoising upscale, then mode A's restore in the smaller M size, just before the
        // last upscale.
        return QStringList{QStringLiteral("Anime4K_Clamp_Highlights.glsl"), QStringLiteral("Anime4K_Upscale_Denoise_CNN_x2_VL.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x2.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x4.glsl"), QStringLiteral("Anime4K_Restore_CNN_M.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_M.glsl")};
    case Anime4K::modeAFast:
        return QStringList{QStringLiteral("Anime4K_Clamp_Highlights.glsl"), QStringLiteral("Anime4K_Restore_CNN_M.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_M.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x2.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x4.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_S.glsl")};
    case Anime4K::modeBFast:
        return QStringList{QStringLiteral("Anime4K_Clamp_Highlights.glsl"), QStringLiteral("Anime4K_Restore_CNN_Soft_M.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_M.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x2.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x4.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_S.glsl")};
    case Anime4K::modeCFast:
        return QStringList{QStringLiteral("Anime4K_Clamp_Highlights.glsl"), QStringLiteral("Anime4K_Upscale_Denoise_CNN_x2_M.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x2.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x4.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_S.glsl")};
    case Anime4K::modeAAFast:
        return QStringList{QStringLiteral("Anime4K_Clamp_Highlights.glsl"), QStringLiteral("Anime4K_Restore_CNN_M.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_M.glsl"), QStringLiteral("Anime4K_Restore_CNN_S.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x2.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x4.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_S.glsl")};
    case Anime4K::modeBBFast:
        return QStringList{QStringLiteral("Anime4K_Clamp_Highlights.glsl"), QStringLiteral("Anime4K_Restore_CNN_Soft_M.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_M.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x2.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x4.glsl"), QStringLiteral("Anime4K_Restore_CNN_Soft_S.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_S.glsl")};
    case Anime4K::modeCAFast:
        return QStringList{QStringLiteral("Anime4K_Clamp_Highlights.glsl"), QStringLiteral("Anime4K_Upscale_Denoise_CNN_x2_M.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x2.glsl"), QStringLiteral("Anime4K_AutoDownscalePre_x4.glsl"), QStringLiteral("Anime4K_Restore_CNN_S.glsl"), QStringLiteral("Anime4K_Upscale_CNN_x2_S.glsl")};
    }
    // An unlisted value gives no shaders, the same as off.
    return QStringList();
}
