#include "LegacyPageLinkXPGParser.h"

namespace orvan {

LegacyPageLinkXPGParser::LegacyPageLinkXPGParser(int depth)
    : pageLinkDepth(depth)
{
}

LegacyPageLinkXPGParser::~LegacyPageLinkXPGParser() = default;

void LegacyPageLinkXPGParser::parseFileInfo()
{
    // Geometry, colour and level only: an embedded page opens and closes with its host, and
    // its own scripts (and the subscriptions they would need) are not wanted there.
    const QDomNodeList infos = document.elementsByTagName(QStringLiteral("FileInformation"));
    for (int i = 0; i < infos.count(); ++i)
        parseBasicFileInfo(infos.item(i));
}

Page* LegacyPageLinkXPGParser::parsePageType(const QString& /*pageType*/)
{
    // Embedded, even a popup's file is shown as a plain page inside the link.
    return createNormalPage();
}

int LegacyPageLinkXPGParser::getPageLinkDepth()
{
    return pageLinkDepth;
}

} // namespace orvan
