#ifndef DESKTOPIDENTITY_H
#define DESKTOPIDENTITY_H

class QIcon;

// What the desktop knows the game's windows by: the menu entry they belong to, and the icon that
// every window of the game carries in task bars and window switchers.
namespace desktopidentity {

// The icon theme's icon of the game where the desktop has one, else the pictures of it compiled
// into the game, one for each size of the theme.
QIcon game_icon();

// Names the game's menu entry and gives every window of the application the game's icon.
void take();

} // namespace desktopidentity

#endif // DESKTOPIDENTITY_H
