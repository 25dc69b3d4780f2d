// backdrop_standins.cpp: the Settings record for the backdrop tests until the settings code
// is in the build. Delete this file when settings/ provides `settings`.
#include "settings/settings.h"

Settings settings;
