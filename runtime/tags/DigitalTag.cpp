/*
 * Adds no behaviour to Tag: conversion and the initial value are the base's.
 */
#include "tags/DigitalTag.h"

namespace orvan {

DigitalTag::DigitalTag(const QString& name, unsigned int type, QVariant& initValue, bool save,
                       const QString& address, QObject* parent)
    : Tag(name, type, initValue, save, address, parent)
{
}

} // namespace orvan
