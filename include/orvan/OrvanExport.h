#pragma once

#include <QtGlobal>

// Marks what the libraries export: the classes of their public headers. The libraries are built
// with hidden visibility, so everything not marked stays inside them.
#if defined(ORVAN_BUILD_LIBRARY)
#    define ORVAN_EXPORT Q_DECL_EXPORT
#else
#    define ORVAN_EXPORT Q_DECL_IMPORT
#endif
