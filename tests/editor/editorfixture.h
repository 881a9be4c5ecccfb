// What the record editor's behaviour tests share: a copy of the sample
// database in a test environment, opening an editor as its caller would,
// and reading keys and stored values back.
#pragma once

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "editor/frmsd1.h"
#include "support/sampledatabase.h"
#include "support/testenv.h"

#include <QtTest>
#include <memory>

namespace editortest {

inline std::unique_ptr<TestEnv> makeEnvironment()
{
    auto env = std::make_unique<TestEnv>(TestEnv::defaultNow(), sampledb::SourceShippedFolder());
    jet::setDurableWrites(false);
    if (!sampledb::OpenCopy(*env, true))
        return nullptr;
    core::Db->execute(QStringLiteral("update INF set VestSkl=0, mes=9"));
    return env;
}

// The hand-over values a caller sets before it opens the editor.
inline void resetHandOver()
{
    using namespace core;
    CopyMode = false;
    RecordId = 0;
    GroupId = 0;
    FilterId2 = 0;
    DocumentId = 0;
    LineBatchId = 0;
    EditorPresetPair = {0, 0};
    ListFilterIndex0 = ListFilterIndex1 = ListFilterIndex2 = -1;
    DialogResultFlag = false;
    EditorCancelled = false;
}

// Loads (and shows) an editor for the kind, as the caller's hand-over values stand.
template <typename Editor = editor::frmSD1>
std::unique_ptr<Editor> openEditor(int kind, qint32 id = 0, bool copy = false)
{
    core::CurrentKind = qint16(kind);
    core::RecordId = id;
    core::CopyMode = copy;
    auto e = std::make_unique<Editor>();
    if (!e->load())
        return nullptr;
    e->show();
    return e;
}

// The number in column k of the query's first row.
inline qint32 keyOf(const QString &sql)
{
    return qint32(core::LookupValue(sql, QStringLiteral("k")).toInt());
}

inline int rowsOf(const QString &sql)
{
    return core::CountRows(sql);
}

} // namespace editortest
