/*
 * Turns an Anime4K mode number into the list of shader files that make up its chain and into the
 * label shown for it. The two lookups are separate switches over the same enumeration and share no
 * state, so a new mode needs a case in both: without one, its chain is empty and its label blank.
 * The file names come out bare, and kAnime4KShaderPrefix has to go in front before mpv can find
 * them.
 */
#include "anime4k.h"

#include <QCoreApplication>

namespace {

// Wraps each short name in the common prefix and extension, keeping the order given:
// "Restore_CNN_M" becomes "Anime4K_Restore_CNN_M.glsl". The names must be plain Latin-1.
QStringList files(std::initializer_list<const char *> names)
{
    QStringList out;
    out.reserve(int(names.size()));
    for (const char *n : names)
        out << QString::fromLatin1("Anime4K_%1.glsl").arg(QLatin1String(n));
    return out;
}

}   // namespace

// Takes a plain int, so a stored number outside the enumeration is harmless and ends in the
// default case. In each chain the x2 downscale comes directly before the x4 one, and an upscale
// pass comes last.
QStringList anime4KShaders(int mode)
{
    switch (mode) {
    case Anime4KEnum::ModeAHQ:
        return files({"Clamp_Highlights", "Restore_CNN_VL", "Upscale_CNN_x2_VL", "AutoDownscalePre_x2",
                      "AutoDownscalePre_x4", "Upscale_CNN_x2_M"});
    case Anime4KEnum::ModeBHQ:
        return files({"Clamp_Highlights", "Restore_CNN_Soft_VL", "Upscale_CNN_x2_VL", "AutoDownscalePre_x2",
                      "AutoDownscalePre_x4", "Upscale_CNN_x2_M"});
    case Anime4KEnum::ModeCHQ:
        return files({"Clamp_Highlights", "Upscale_Denoise_CNN_x2_VL", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
                      "Upscale_CNN_x2_M"});
    case Anime4KEnum::ModeAAHQ:
        return files({"Clamp_Highlights", "Restore_CNN_VL", "Upscale_CNN_x2_VL", "Restore_CNN_M",
                      "AutoDownscalePre_x2", "AutoDownscalePre_x4", "Upscale_CNN_x2_M"});
    // The second restore pass stands after the two downscale passes here, while in A+A it stands
    // before them; the order is part of the mode, so the lists can't be built from one template.
    case Anime4KEnum::ModeBBHQ:
        return files({"Clamp_Highlights", "Restore_CNN_Soft_VL", "Upscale_CNN_x2_VL", "AutoDownscalePre_x2",
                      "AutoDownscalePre_x4", "Restore_CNN_Soft_M", "Upscale_CNN_x2_M"});
    case Anime4KEnum::ModeCAHQ:
        return files({"Clamp_Highlights", "Upscale_Denoise_CNN_x2_VL", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
                      "Restore_CNN_M", "Upscale_CNN_x2_M"});
    // The fast chains repeat the HQ ones step for step with smaller networks: VL becomes M, and M
    // becomes S. A change to one chain usually belongs in its counterpart too.
    case Anime4KEnum::ModeAFast:
        return files({"Clamp_Highlights", "Restore_CNN_M", "Upscale_CNN_x2_M", "AutoDownscalePre_x2",
                      "AutoDownscalePre_x4", "Upscale_CNN_x2_S"});
    case Anime4KEnum::ModeBFast:
        return files({"Clamp_Highlights", "Restore_CNN_Soft_M", "Upscale_CNN_x2_M", "AutoDownscalePre_x2",
                      "AutoDownscalePre_x4", "Upscale_CNN_x2_S"});
    case Anime4KEnum::ModeCFast:
        return files({"Clamp_Highlights", "Upscale_Denoise_CNN_x2_M", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
                      "Upscale_CNN_x2_S"});
    case Anime4KEnum::ModeAAFast:
        return files({"Clamp_Highlights", "Restore_CNN_M", "Upscale_CNN_x2_M", "Restore_CNN_S",
                      "AutoDownscalePre_x2", "AutoDownscalePre_x4", "Upscale_CNN_x2_S"});
    case Anime4KEnum::ModeBBFast:
        return files({"Clamp_Highlights", "Restore_CNN_Soft_M", "Upscale_CNN_x2_M", "AutoDownscalePre_x2",
                      "AutoDownscalePre_x4", "Restore_CNN_Soft_S", "Upscale_CNN_x2_S"});
    case Anime4KEnum::ModeCAFast:
        return files({"Clamp_Highlights", "Upscale_Denoise_CNN_x2_M", "AutoDownscalePre_x2", "AutoDownscalePre_x4",
                      "Restore_CNN_S", "Upscale_CNN_x2_S"});
    // Off lands here as well, so an empty list alone does not tell Off from an unknown number.
    default:
        return {};
    }
}

QString anime4KDisplayName(int mode)
{
    switch (mode) {
    case Anime4KEnum::Off:
        // Looked up on each call, so the text follows the translator installed at that moment.
        return QCoreApplication::translate("Anime4K", "Off");
    case Anime4KEnum::ModeAHQ:
        return QStringLiteral("Mode A (HQ)");
    case Anime4KEnum::ModeBHQ:
        return QStringLiteral("Mode B (HQ)");
    case Anime4KEnum::ModeCHQ:
        return QStringLiteral("Mode C (HQ)");
    case Anime4KEnum::ModeAAHQ:
        return QStringLiteral("Mode A+A (HQ)");
    case Anime4KEnum::ModeBBHQ:
        return QStringLiteral("Mode B+B (HQ)");
    case Anime4KEnum::ModeCAHQ:
        return QStringLiteral("Mode C+A (HQ)");
    case Anime4KEnum::ModeAFast:
        return QStringLiteral("Mode A (Fast)");
    case Anime4KEnum::ModeBFast:
        return QStringLiteral("Mode B (Fast)");
    case Anime4KEnum::ModeCFast:
        return QStringLiteral("Mode C (Fast)");
    case Anime4KEnum::ModeAAFast:
        return QStringLiteral("Mode A+A (Fast)");
    case Anime4KEnum::ModeBBFast:
        return QStringLiteral("Mode B+B (Fast)");
    case Anime4KEnum::ModeCAFast:
        return QStringLiteral("Mode C+A (Fast)");
    default:
        return {};
    }
}
