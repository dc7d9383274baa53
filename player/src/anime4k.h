#pragma once
// The Anime4K upscaling modes of the player: chains of GLSL user shaders that mpv finds in the
// "shaders" folder of its configuration folder (prepared by `app`). The chains are a fixed table
// here; they must list the same files as the app's own table of presets.

#include <QObject>
#include <QString>
#include <QStringList>

namespace Anime4KEnum {
Q_NAMESPACE
enum Value {
    Off = 0,
    ModeAHQ = 1,
    ModeBHQ = 2,
    ModeCHQ = 3,
    ModeAAHQ = 4,
    ModeBBHQ = 5,
    ModeCAHQ = 6,
    ModeAFast = 7,
    ModeBFast = 8,
    ModeCFast = 9,
    ModeAAFast = 10,
    ModeBBFast = 11,
    ModeCAFast = 12,
};
Q_ENUM_NS(Value)
}   // namespace Anime4KEnum

// Shader files of a mode, in the order mpv runs them; empty for Off and any unknown value.
QStringList anime4KShaders(int mode);

// The name shown on screen: "Off" translated in the context "Anime4K", the mode names as they are in
// every language, and an empty text for an unknown value.
QString anime4KDisplayName(int mode);

// Prefix of the shader paths handed to mpv: its configuration folder's "shaders" sub-folder.
inline constexpr char kAnime4KShaderPrefix[] = "~~/shaders/";
