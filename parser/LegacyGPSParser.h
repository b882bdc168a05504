#pragma once

#include "LegacyBaseFileParser.h"

namespace orvan {

class IODeviceManager;
class TagManager;

// Reads a general-purpose communication server file: one "gpcommserver" device per channel
// and every published tag bound to every server device at its address, as written.
class LegacyGPSParser : public LegacyBaseFileParser
{
public:
    LegacyGPSParser();
    ~LegacyGPSParser() override;

    void setTagManager(TagManager* tagManager);
    void setDeviceManager(IODeviceManager* deviceManager);

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

    void parseGPCommServer(const QDomNode& channel);

private:
    TagManager* tagManager = nullptr;
    IODeviceManager* deviceManager = nullptr;
    const QString namePrefix;
};

} // namespace orvan
