#pragma once

// Registers the screens of every subsystem with the main window's menu items
// (tovarin::ui::ScreenRegistry).
void registerScreens();
