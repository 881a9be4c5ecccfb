// Starting the separate updater program with the user's login on the maker's
// web service, and putting a newer updater into place at start.
//
// The updater lies beside the program. Its password never goes on the
// command line, where every local user could read it: it is written into a
// file only the user may read, and the updater is given that file's path.
#pragma once

#include <QString>

namespace services {

// The updater beside the program, and the folder in the data folder where an
// update leaves a newer one.
inline constexpr char16_t kUpdaterFileName[] = u"Update.exe";
inline constexpr char16_t kStagingFolderName[] = u"WinSys";
// The file in the data folder that hands the password to the updater.
inline constexpr char16_t kCredentialsFileName[] = u"update-credentials";

QString UpdaterPath();
QString StagingFolder();
QString CredentialsFilePath();

// Moves a newer updater from the staging folder over the current one. The
// staging folder goes only once its updater is in place (or when it holds
// none), so a failed copy is tried again at the next start. A password file
// left from the last update start is removed.
void FinishSelfUpdate();

// The answer code of the button No: the user declined to enter the login.
inline constexpr int kDeclined = 7;

// Reads the login and the stored (enciphered) password from the settings;
// when either is empty asks whether the user will enter them and shows the
// settings dialog on Yes, then reads them again. Returns kDeclined on No,
// else 0.
int GetSiteCredentials(QString &login, QString &password);

// The question of GetSiteCredentials.
QString CredentialsQuestionText();

// Starts the updater with the product name, the program folder, the login,
// the password file and the program's path.
void UpdateProgram();

// The menu command "Обновить программу": shows the update news with its
// "Обновить" button when an updater lies beside the program, else says in
// the status bar that updating is not available.
void ProgramUpdateCommand();
QString UpdateUnavailableText();

} // namespace services
