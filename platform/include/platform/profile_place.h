// profile_place.h: where the profile service keeps a program's own settings file, the INI file
// it names in its executable's folder. Exposed for the tests; programs just name the file.
#pragma once

#include <string>

namespace plat::kernel {

// Where a profile file in the executable's folder is read from and written to. Beside the
// executable when a file is there (a portable copy, read even when it cannot be written) or
// when that folder is writable and is not an installed "bin" folder; otherwise in the user's
// configuration folder ($XDG_CONFIG_HOME/vitrane2, else ~/.config/vitrane2), created when
// missing. Reads come from the configuration folder once it holds the file, else from the copy
// beside the executable, whose text the first write there starts from.
struct ProfilePlace {
    std::string read;
    std::string write;
    // Why the file beside the executable is not written, when it is there but cannot be:
    // named in the message of the first write that goes elsewhere.
    std::string besideProblem;
    // The configuration folder's problem when it cannot take the file either.
    std::string fallbackProblem;
};

// The place of `besidePath`, a file named in the folder of `executablePath`.
ProfilePlace PlaceProgramProfile(const std::string& besidePath, const std::string& executablePath);

// Whether `folder` can take the temporary file of a profile write: one is created there and
// removed again. Empty when it can, else the reason.
std::string FolderRefusesWrites(const std::string& folder);

} // namespace plat::kernel
