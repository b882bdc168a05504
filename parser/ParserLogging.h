/*
 * Declares the accessors that Qt's category logging macros take to tag parser messages; each one
 * needs a matching Q_LOGGING_CATEGORY definition, or its users fail to link.
 */
#pragma once

#include <QLoggingCategory>

namespace orvan {

const QLoggingCategory& AIFParser();
const QLoggingCategory& DBXParser();
const QLoggingCategory& GLBParser();
const QLoggingCategory& ITFParser();
const QLoggingCategory& LIFParser();
const QLoggingCategory& PGSParser();
const QLoggingCategory& SDFParser();
const QLoggingCategory& SIFParser();
const QLoggingCategory& XDVParser();
const QLoggingCategory& XPGParser();
const QLoggingCategory& XPRParser();
const QLoggingCategory& XSFParser();

} // namespace orvan
