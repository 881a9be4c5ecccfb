// What the row command tests share: a stand-in for the record editor that
// records what it was handed and plays the editor's part, and small
// database helpers.
#pragma once

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/registry.h"
#include "dialogs/registerdialogs.h"
#include "listwindow/frmsprav.h"
#include "platform/ui/combobox.h"
#include "platform/ui/listview.h"

#include <QStringList>
#include <functional>

// Registered as the frame's record editor for its lifetime.
class FakeEditor {
public:
    struct Call {
        int kind = 0;
        qint32 recordId = 0;
        bool copyMode = false;
        qint32 copySourceId = 0;
        qint32 groupId = 0;
        qint32 filterId1 = 0;
        qint32 filterId2 = 0;
        qint32 documentId = 0;
        qint32 presetId = 0;
        core::IdPair presetPair;
    };

    FakeEditor()
    {
        frame::RegisterService(frame::Service::RecordEditor, [this] {
            calls << Call{core::CurrentKind,  core::RecordId,  core::CopyMode,       core::CopySourceId,
                          core::GroupId,      core::FilterId1, core::FilterId2,      core::DocumentId,
                          core::EditorPresetId, core::EditorPresetPair};
            core::EditorCancelled = true;
            core::DialogResultFlag = false;
            if (play)
                play();
        });
    }
    ~FakeEditor() { frame::RegisterService(frame::Service::RecordEditor, {}); }
    FakeEditor(const FakeEditor &) = delete;
    FakeEditor &operator=(const FakeEditor &) = delete;

    // Saves as the editor would: the row written, its key in RecordId.
    void saved(qint32 key)
    {
        core::RecordId = key;
        core::DialogResultFlag = true;
        core::EditorCancelled = false;
    }

    QList<Call> calls;
    std::function<void()> play;
};

// The real parameter dialogs registered as the frame's services for its lifetime.
class RegisteredDialogs {
public:
    RegisteredDialogs() { dialogs::registerParameterDialogs(); }
    ~RegisteredDialogs()
    {
        for (auto s : {frame::Service::ParameterDialog, frame::Service::DispensaryPrint, frame::Service::PrintColumns})
            frame::RegisterService(s, {});
    }
    RegisteredDialogs(const RegisteredDialogs &) = delete;
    RegisteredDialogs &operator=(const RegisteredDialogs &) = delete;
};

inline bool exec(const QString &sql)
{
    return core::Db && core::Db->execute(sql);
}

inline qint64 scalar(const QString &sql, const QString &field = QStringLiteral("v"))
{
    return core::LookupValue(sql, field).toInt();
}

// The greatest key of a table: the row just added.
inline qint32 lastKey(const QString &table, const QString &keyField)
{
    return qint32(scalar(QStringLiteral("select max(%1) as v from %2").arg(keyField, table)));
}

inline qint32 selectedKey(const ui::ListView *list)
{
    const QList<ui::ListRow *> rows = list->selectedItems();
    if (rows.size() != 1 || list->keyColumn() < 0)
        return -1;
    return rows.first()->text(list->keyColumn()).toInt();
}

inline int rowOfKey(const ui::ListView *list, qint32 key)
{
    for (int i = 0; i < list->rowCount(); ++i) {
        if (list->row(i)->text(list->keyColumn()).toInt() == key)
            return i;
    }
    return -1;
}

// Selects exactly the rows with these keys.
inline bool selectKeys(ui::ListView *list, const QList<qint32> &keys)
{
    list->clearSelection();
    int found = 0;
    for (qint32 key : keys) {
        const int r = rowOfKey(list, key);
        if (r < 0)
            continue;
        if (found == 0)
            list->setCurrentItem(list->row(r), 1, QItemSelectionModel::NoUpdate);
        list->row(r)->setSelected(true);
        ++found;
    }
    return found == keys.size();
}

inline bool chooseFilter(listwindow::frmSprav *w, int i, qint32 key)
{
    return w->Cm1[i]->chooseByData(QVariant(int(key)));
}
