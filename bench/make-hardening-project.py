#!/usr/bin/python3
"""Writes the demo project with one thing made extreme, for bench/hardening.sh:

    wide-trend W     the trend page's trend W pixels wide (ObjectX2), the trend page first
    grid N           the trend with N vertical grid lines (XGridNo)
    popups N         N popup pages, each with a multi page link over all popups
    tags N           a tag database of N tags
    strings N        a string table of N rows

    bench/make-hardening-project.py OUT_DIR KIND N
"""

import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "examples", "demo")

POPUP = '''<?xml version="1.0" encoding="UTF-8"?>
<ZolmetPageFile>
  <FileInformation FileName="%(name)s" X1="100" Y1="100" X2="400" Y2="300" PageType="Popup"
                   PageColor="#ffffff" OpenCommandIndex="-1" CloseCommandIndex="-1" Level="0"/>
  <NumberOfObjectBase>
    <ObjectBase index="1" ObjectX1="0" ObjectY1="0" ObjectX2="300" ObjectY2="200" ObjectText="Frame">
      <RectDetails PenColor="#1f3b5a" BackgroundColor="#ffffff" BackgroundMode="fill" PenType="0" PenWidth="1"/>
    </ObjectBase>
    <ObjectBase index="2" ObjectX1="0" ObjectY1="0" ObjectX2="300" ObjectY2="200" ObjectText="Others">
      <PageLinkDetails ControlType="MultiPageTag" BackgroundShow="visible" PageType="popup" PageNum="1" UsePosCtrl="false"/>
    </ObjectBase>
  </NumberOfObjectBase>
  <SwitchLampObjInfos/>
  <NumberOfFullTagInfo value="0"/>
  <NumberOfRearTagInfo/>
</ZolmetPageFile>
'''

TAG = ('    <Tag Name="Bulk%(n)07d" index="%(index)d" DataType="Float" InitValue="0" SaveElement="false" '
       'Address="" EngMin="0" EngMax="100" ClippingMode="false" SetScale="false" Device="" RealPoint="false"/>\n')


def read(path):
    with open(path, encoding="utf-8") as source:
        return source.read()


def write(path, text):
    with open(path, "w", encoding="utf-8") as target:
        target.write(text)


def edit_trend(out, attribute, value):
    path = os.path.join(out, "Trend.XPG.xml")
    text = read(path)
    if attribute == "ObjectX2":
        text = re.sub(r'(ObjectText="TankTrend"|ObjectX2="\d+"(?=[^>]*ObjectText="TankTrend"))',
                      lambda m: 'ObjectX2="%d"' % value if m.group(0).startswith("ObjectX2") else m.group(0), text)
    else:
        text = re.sub(r'%s="\d+"' % attribute, '%s="%d"' % (attribute, value), text, count=1)
        text = text.replace('GridOK="false"', 'GridOK="true"')
    write(path, text)
    # The trend page is the start page: --check builds it.
    project = os.path.join(out, "demo.XPR.xml")
    write(project, re.sub(r'InitPage="[^"]*"', 'InitPage="Trend.XPG"', read(project)))


def popups(out, count):
    path = os.path.join(out, "demo.PGS.xml")
    text = read(path)
    entries = "".join('    <Page key="%d" value="Pop%04d"/>\n' % (n, n) for n in range(1, count + 1))
    text = re.sub(r'<PopupPageList count="\d+">.*?</PopupPageList>',
                  '<PopupPageList count="%d">\n%s  </PopupPageList>' % (count, entries), text, flags=re.S)
    write(path, text)
    for n in range(1, count + 1):
        write(os.path.join(out, "Pop%04d.XPG.xml" % n), POPUP % {"name": "Pop%04d" % n})


def tags(out, count):
    path = os.path.join(out, "demo.DBX.xml")
    text = read(path)
    first = 1000
    bulk = "".join(TAG % {"n": n, "index": first + n} for n in range(count))
    text = text.replace("  <TagLists>\n", "  <TagLists>\n" + bulk, 1)
    text = re.sub(r'<TotalTags value="(\d+)"/>', lambda m: '<TotalTags value="%d"/>' % (int(m.group(1)) + count), text)
    write(path, text)


def strings(out, count):
    path = os.path.join(out, "demo.XSF.xml")
    text = read(path)
    rows = "".join('      <Row Value="%d"><Text String="Bulk text number %d" col="0"/>'
                   '<Text String="Massentext Nummer %d" col="1"/></Row>\n' % (100 + n, n, n) for n in range(count))
    text = text.replace("    </TableGroup>\n", rows + "    </TableGroup>\n", 1)
    write(path, text)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    out, kind, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if os.path.exists(out):
        shutil.rmtree(out)
    shutil.copytree(DEMO, out)
    if kind == "wide-trend":
        edit_trend(out, "ObjectX2", count)
    elif kind == "grid":
        edit_trend(out, "XGridNo", count)
    elif kind == "popups":
        popups(out, count)
    elif kind == "tags":
        tags(out, count)
    elif kind == "strings":
        strings(out, count)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
