/*
 * Hands an update over to a separate updater program, and installs a newer updater left behind by
 * a previous update. UpdateProgram first checks that the updater exists. It then asks through
 * GetSiteCredentials until a login and a stored password are present or the user declines, and
 * deciphers the password through the hooks. Next it writes the password to an owner-only file and
 * starts the updater with that file's path. At start, FinishSelfUpdate deletes any leftover
 * password file and moves a staged updater into place by copying to a temporary file and renaming.
 * Every setting is read from the "Settings" section.
 */
#include "services/updater.h"

#include "core/eventlog.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/manual.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/process.h"
#include "platform/ui/settings.h"
#include "services/services.h"
#include "services/webviewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace services {
namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kLoginKey = QStringLiteral("Логин");
const QString kPasswordKey = QStringLiteral("Пароль");
// This bounds the loop in UpdateProgram. A user who keeps answering Yes but leaves a field empty
// is asked at most 100 times.
constexpr int kMaxCredentialRounds = 100;

void readCredentials(QString &login, QString &password)
{
    login = ui::getSetting(kSettings, kLoginKey);
    password = ui::getSetting(kSettings, kPasswordKey);
}

QString contactSetting(const QString &key)
{
    const QString v = ui::getSetting(kSettings, key).trimmed();
    // An unset sales contact shows a placeholder in the question text instead of a blank.
    return v.isEmpty() ? QStringLiteral("(не указан)") : v;
}

QString withoutTrailingSeparator(QString folder)
{
    folder = QDir::toNativeSeparators(QDir::cleanPath(folder));
    // The size > 1 condition keeps a lone root separator.
    while (folder.size() > 1 && folder.endsWith(QDir::separator()))
        folder.chop(1);
    return folder;
}

// Writes the password into a new file that only the user can read. The file
// is made afresh (never through an existing file or link) so no one else can
// have prepared it.
bool writeCredentialsFile(const QString &path, const QString &password)
{
    // Removing the path first lets NewOnly succeed. Because NewOnly refuses an existing path, open
    // never writes through a file or link that was already there.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray bytes = password.toUtf8();
    // A short write counts as failure, and the file is removed so no truncated password is left
    // behind.
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written)
        QFile::remove(path);
    return written;
}

// Copies source over target through a temporary file beside the target, so
// the target is either the old updater or the whole new one.
bool replaceFile(const QString &source, const QString &target)
{
    const QString temporary = target + QStringLiteral(".new");
    // A stale ".new" file is removed first because QFile::copy does not overwrite an existing
    // destination.
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        return false;
    std::error_code renamed;
    // std::filesystem::rename replaces an existing target, which QFile::rename would refuse. A
    // failed rename drops the temporary copy and keeps the old updater.
    std::filesystem::rename(temporary.toStdU16String(), target.toStdU16String(), renamed);
    if (renamed) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

QString UpdaterPath()
{
    return ui::shippedPath(QString::fromUtf16(kUpdaterFileName));
}

QString StagingFolder()
{
    return ui::dataPath(QString::fromUtf16(kStagingFolderName));
}

QString CredentialsFilePath()
{
    return ui::dataPath(QString::fromUtf16(kCredentialsFileName));
}

void FinishSelfUpdate()
{
    // The password file is removed first, even when there is no staging folder.
    QFile::remove(CredentialsFilePath());
    const QString staging = StagingFolder();
    if (!QFileInfo(staging).isDir())
        return;
    const QFileInfo staged(QDir(staging).filePath(QString::fromUtf16(kUpdaterFileName)));
    // The staging folder is kept when its updater entry is not a regular file or cannot be put in
    // place. When it holds no updater at all, it is removed.
    if (staged.exists() && !(staged.isFile() && replaceFile(staged.filePath(), UpdaterPath())))
        return;
    QDir(staging).removeRecursively();
}

QString CredentialsQuestionText()
{
    QString host = ui::getSetting(kSettings, QString::fromUtf16(core::kServiceHostKey)).trimmed();
    if (host.isEmpty())
        host = QStringLiteral("адрес не указан");
    return QStringLiteral("Для автоматического получения обновлений программе необходимо авторизоваться. Пожалуйста, "
                          "введите логин и пароль для доступа к личному кабинету сайта")
           + QStringLiteral(" производителя программы (") + host + QStringLiteral("). ")
           + QStringLiteral("С помощью логина и пароля программа сможет автоматически получать обновления. Логин и "
                            "пароль был выслан Вам в письме после заполнения формы заказа или после регистрации на "
                            "сайте. Вы можете восстановить пароль на сайте автоматически, либо связаться с отделом "
                            "продаж")
           + QStringLiteral(" производителя (бесплатный, многоканальный телефон ")
           + contactSetting(QStringLiteral("SalesPhone")) + QStringLiteral(", электронная почта ")
           + contactSetting(QStringLiteral("SalesEmail")) + QStringLiteral("). ")
           + QStringLiteral("\"Да\" - ввести, \"Нет\" - отмена обновления программы.");
}

int GetSiteCredentials(QString &login, QString &password)
{
    readCredentials(login, password);
    if (!login.isEmpty() && !password.isEmpty())
        return 0;
    // Only Yes proceeds. Any other answer returns kDeclined without opening the settings.
    if (ui::messageBox(CredentialsQuestionText(), ui::Buttons::YesNo, ui::Icon::Question) != ui::Button::Yes)
        return kDeclined;
    // Without this hook, the same values are read again and the caller's loop asks once more.
    if (hooks().showSettingsDialog)
        hooks().showSettingsDialog();
    readCredentials(login, password);
    // This returns 0 even when a field is still empty; the caller checks the values itself.
    return 0;
}

void UpdateProgram()
{
    const QString updater = UpdaterPath();
    if (!QFileInfo(updater).isFile()) {
        ui::messageBox(QStringLiteral("Автоматическое обновление программы невозможно, так как в папке с программой не "
                                      "найден файл Update.exe. Установите программу снова поверх в ту же папку "
                                      "вручную."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        frame::SetStatusText(QStringLiteral("Обновление невозможно."));
        return;
    }
    QString login;
    QString stored;
    for (int round = 0; round < kMaxCredentialRounds; ++round) {
        if (GetSiteCredentials(login, stored) == kDeclined)
            break;
        if (!login.isEmpty() && !stored.isEmpty())
            break;
    }
    if (login.isEmpty() || stored.isEmpty()) {
        frame::SetStatusText(QStringLiteral("Отменено пользователем."));
        return;
    }
    // If there is no decrypt hook, the password is empty and an empty password file is written.
    const QString password = hooks().decryptServicePassword ? hooks().decryptServicePassword(stored) : QString();
    core::WriteLog(QStringLiteral("Обновление программы"));

    const QString credentials = CredentialsFilePath();
    // If the file cannot be written, nothing is started and no message is shown.
    if (!writeCredentialsFile(credentials, password))
        return;
    const QString folder = withoutTrailingSeparator(ui::shippedFolder());
    // The updater receives its arguments by position: product title, program folder, login,
    // password-file path, then this program's path.
    const QStringList arguments{core::ProgramTitle, folder, login, QDir::toNativeSeparators(credentials),
                                QDir::toNativeSeparators(QCoreApplication::applicationFilePath())};
    // The updater runs in the program folder. If it cannot start, the password file is deleted. If
    // it starts, the file stays until FinishSelfUpdate at the next start.
    if (!ui::startProgram(updater, arguments, ui::shippedFolder()))
        QFile::remove(credentials);
}

QString UpdateUnavailableText()
{
    return QStringLiteral("Обновление программы недоступно: в папке с программой нет программы обновления Update.exe.");
}

void ProgramUpdateCommand()
{
    if (!QFileInfo(UpdaterPath()).isFile()) {
        frame::SetStatusText(UpdateUnavailableText());
        return;
    }
    // Clearing WebPageMode makes ShowWebViewer build the news window instead of opening a web
    // page.
    core::WebPageMode = false;
    ShowWebViewer();
}

} // namespace services
