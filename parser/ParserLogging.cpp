/*
 * Defines one Qt logging category per parser: each macro expands to an accessor function that
 * returns a static category, whose output Qt's filter rules can switch at run time by its
 * "parser." name.
 */
#include "ParserLogging.h"

namespace orvan {

Q_LOGGING_CATEGORY(AIFParser, "parser.LegacyAIFParser")
Q_LOGGING_CATEGORY(DBXParser, "parser.LegacyDBXParser")
Q_LOGGING_CATEGORY(GLBParser, "parser.LegacyGLBParser")
Q_LOGGING_CATEGORY(ITFParser, "parser.LegacyITFParser")
Q_LOGGING_CATEGORY(LIFParser, "parser.LegacyLIFParser")
Q_LOGGING_CATEGORY(PGSParser, "parser.LegacyPGSParser")
Q_LOGGING_CATEGORY(SDFParser, "parser.LegacySDFParser")
Q_LOGGING_CATEGORY(SIFParser, "parser.LegacySIFParser")
Q_LOGGING_CATEGORY(XDVParser, "parser.LegacyXDVParser")
Q_LOGGING_CATEGORY(XPGParser, "parser.LegacyXPGParser")
Q_LOGGING_CATEGORY(XPRParser, "parser.LegacyXPRParser")
Q_LOGGING_CATEGORY(XSFParser, "parser.LegacyXSFParser")

} // namespace orvan
