#pragma once
// The QML types of the player program that are registered in C++ rather than by the QML module
// `ZelvoPlayer`: each type in a module of its own name, version 1.0 (for example
// `import MpvVideoItem`). Call once, after the application object and before the engine loads.

void registerPlayerQmlTypes();
