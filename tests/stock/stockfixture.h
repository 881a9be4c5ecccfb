// The sample database, a stand-in main window that records the status
// texts, and the helpers the document editor tests share.
#pragma once

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/listview.h"
#include "platform/ui/twips.h"
#include "stock/frmpfsch.h"
#include "fetched.h"
#include "sampledatabase.h"
#include "testenv.h"

#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <type_traits>

class StockFixture {
public:
    StockFixture() : env_(std::make_unique<TestEnv>()) { valid_ = sampledb::OpenCopy(*env_); }
    ~StockFixture() { frame::RegisterService(frame::Service::RecordEditor, {}); }
    StockFixture(const StockFixture &) = delete;
    StockFixture &operator=(const StockFixture &) = delete;

    bool isValid() const { return valid_; }
    TestEnv &env() { return *env_; }
    bool rowMenuVisible() const { return main_.rowMenuVisible(); }

    // Sets the hand-over values as the list window does and loads a new editor.
    static std::unique_ptr<stock::frmPFSch> open(int kind, qint32 id, bool copy = false, bool *loaded = nullptr)
    {
        core::CurrentKind = qint16(kind);
        core::RecordId = id;
        core::DocumentId = id;
        core::CopyMode = copy;
        core::CopySourceId = copy ? id : 0;
        auto w = std::make_unique<stock::frmPFSch>();
        const bool ok = w->load();
        if (loaded)
            *loaded = ok;
        if (ok)
            w->show();
        return w;
    }

    // One value of the first row of a query, as text ("<none>" without a row).
    static QString value(const QString &sql, const QString &field)
    {
        auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
        if (!rs || rs->eof())
            return QStringLiteral("<none>");
        return rs->field(field).toString();
    }

    static int count(const QString &sql) { return core::CountRows(sql); }

    static bool exec(const QString &sql) { return core::Db->execute(sql); }

    // The visible texts of a list row (hidden columns left out).
    static QString rowText(const stock::frmPFSch &w, int row)
    {
        QStringList texts;
        for (int c = 1; c < w.Спр->columnCount(); ++c) {
            if (!w.Спр->isColumnHidden(c))
                texts << w.Спр->row(row)->text(c);
        }
        return texts.join(QLatin1Char('|'));
    }

    static QString columnCaptions(const stock::frmPFSch &w)
    {
        QStringList captions;
        for (int c = 1; c < w.Спр->columnCount(); ++c)
            captions << w.Спр->headerText(c);
        return captions.join(QLatin1Char('|'));
    }

    static QString headerCaptions(const stock::frmPFSch &w)
    {
        QStringList captions;
        for (const QLabel *l : w.Label1)
            captions << l->text();
        return captions.join(QLatin1Char('|'));
    }

private:
    std::unique_ptr<TestEnv> env_;
    StandInMainWindow main_;
    bool valid_ = false;

public:
    QStringList &statusTexts = main_.statusTexts;
};
