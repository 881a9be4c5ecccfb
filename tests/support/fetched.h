// The value of a test-data column, in place (QFETCH declares a variable).
#pragma once

#include <QtTest>
#include <type_traits>

#define FETCHED(Type, name) \
    (*static_cast<Type *>(QTest::qData(#name, ::qMetaTypeId<std::remove_cv_t<Type>>())))
