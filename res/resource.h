/* resource.h: resource names and command ids shared by the resource script and the clock. */
#ifndef VITRANE2_RESOURCE_H
#define VITRANE2_RESOURCE_H

#define IDM_RESTORE 1
#define IDM_MINIMIZE 2
#define IDM_MAXIMIZE 3
#define IDM_CLOSE 4
#define IDM_ABOUT 5
#define IDM_REDRAW 6
#define IDM_REAL_COLOR 7
#define IDM_TEXT_COLOR 8
#define IDM_MODE_FAST 10
#define IDM_MODE_REAL_A 11
#define IDM_MODE_REAL_B 12
#define IDM_FAST_LIGHT 13
#define IDM_FAST_DARK 14
#define IDM_FAST_NORMAL 15
#define IDM_TOPMOST 20
#define IDM_FAST_RED 21
#define IDM_FAST_GREEN 22
#define IDM_FAST_BLUE 23
#define IDM_OUTER_EDGE 24
#define IDM_INNER_EDGE 25
#define IDM_TITLE_BAR 26
#define IDM_TRANSLUCENT_TITLE 27
#define IDM_TITLE_TEXT 28
#define IDM_ANALOG 30
#define IDM_DIGITAL 31
#define IDM_UPTIME 32

#endif
