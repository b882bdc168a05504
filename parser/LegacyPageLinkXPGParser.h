#pragma once

#include "LegacyXPGParser.h"

namespace orvan {

// The page parser of a page embedded in another page by a page link: it always builds a plain
// page, never runs the embedded page's open and close scripts, and knows how deep it is
// nested, so that links inside linked pages stop at a fixed depth.
class LegacyPageLinkXPGParser : public LegacyXPGParser
{
public:
    explicit LegacyPageLinkXPGParser(int depth);
    ~LegacyPageLinkXPGParser() override;

    void parseFileInfo() override;
    Page* parsePageType(const QString& pageType) override;
    int getPageLinkDepth() override;

private:
    int pageLinkDepth = 0;
};

} // namespace orvan
