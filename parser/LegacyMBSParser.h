#pragma once

#include "LegacyBaseFileParser.h"

#include <QList>

namespace orvan {

class IODevice;
class IODeviceManager;
class Subscription;
class TagManager;

// Reads the Modbus server file: one server device per channel (TCP server or RTU slave),
// every published tag bound to every server device at its holding-register or coil address,
// and one subscription per binding, parented to its device.
class LegacyMBSParser : public LegacyBaseFileParser
{
public:
    LegacyMBSParser();
    ~LegacyMBSParser() override;

    void setTagManager(TagManager* tagManager);
    void setDeviceManager(IODeviceManager* deviceManager);

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;
    QList<Subscription*> getModbusServerSubscriptions() const;

    void parseModbusTcpServer(const QDomNode& channel);
    void parseModbusRtuSlave(const QDomNode& channel);

private:
    enum class Section { HoldingRegisters, Coils };
    void parseTagSection(const QString& elementName, Section section,
                         const QList<IODevice*>& devices);

    TagManager* tagManager = nullptr;
    IODeviceManager* deviceManager = nullptr;
    const QString namePrefix;
    QList<Subscription*> subscriptions;
};

} // namespace orvan
