#!/usr/bin/python3
"""Writes the synthetic project of bench/make-project.py with N pages and a header page, and
with --links gives each of the N pages a link to the header and a multi page link over all
base pages (the header included). Without --links the files are the same but for those two
objects, so the two projects compare the cost of the links alone.

    bench/make-pagelink-project.py OUT_DIR PAGES [--links]
"""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

HEADER = '''<?xml version="1.0" encoding="UTF-8"?>
<ZolmetPageFile>
  <FileInformation FileName="Header" X1="0" Y1="0" X2="800" Y2="44" PageType="Base"
                   PageColor="#1f3b5a" OpenCommandIndex="-1" CloseCommandIndex="-1" Level="0"/>
  <NumberOfObjectBase>
    <ObjectBase index="1" ObjectX1="0" ObjectY1="0" ObjectX2="800" ObjectY2="44" ObjectText="Bar">
      <RectDetails PenColor="#1f3b5a" BackgroundColor="#1f3b5a" BackgroundMode="fill" PenType="0" PenWidth="1"/>
    </ObjectBase>
    <ObjectBase index="2" ObjectX1="56" ObjectY1="0" ObjectX2="300" ObjectY2="44" ObjectText="Plant">
      <TextDetails ObjectText="BENCH PLANT" FontName="DejaVu Sans" Italic="false" Underline="false" Weight="7" FontSize="13" Format="4" FontColor="#ffffff" BackgroundColor="#ffffff" BackgroundMode="transparency"/>
    </ObjectBase>
    <ObjectBase index="3" ObjectX1="540" ObjectY1="0" ObjectX2="792" ObjectY2="44" ObjectText="Clock">
      <DateDetails DisplayType="yy/MM/dd hh:mm:ss" FontName="DejaVu Sans" Italic="false" Underline="false" Weight="4" FontSize="11" Format="6" FontColor="#ffffff" BackgroundColor="#ffffff" BackgroundMode="transparency"/>
    </ObjectBase>
  </NumberOfObjectBase>
  <SwitchLampObjInfos/>
  <NumberOfFullTagInfo value="0"/>
  <NumberOfRearTagInfo/>
</ZolmetPageFile>
'''

LINKS = '''    <ObjectBase index="900" ObjectX1="0" ObjectY1="0" ObjectX2="800" ObjectY2="44" ObjectText="HeaderLink">
      <PageLinkDetails ControlType="AlwaysVisible" BackgroundShow="visible" PageType="general" PageNum="%d" UsePosCtrl="false"/>
    </ObjectBase>
    <ObjectBase index="901" ObjectX1="560" ObjectY1="60" ObjectX2="790" ObjectY2="400" ObjectText="Faceplate">
      <PageLinkDetails ControlType="MultiPageTag" BackgroundShow="invisible" PageType="general" UsePosCtrl="false"/>
      <ControlBase index="0" ControlConditionID="-1" ControlObjectIndex="901" ControlLevel="0" ControlType="PagelinkNumber">
        <PagelinkNumberDetails PointPageNum="1"/>
      </ControlBase>
    </ObjectBase>
'''


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out, pages = sys.argv[1], int(sys.argv[2])
    links = "--links" in sys.argv[3:]
    subprocess.run(["/usr/bin/python3", os.path.join(HERE, "make-project.py"), out, str(pages)], check=True)

    header_number = pages + 1
    with open(os.path.join(out, "Header.XPG.xml"), "w", encoding="utf-8") as page:
        page.write(HEADER)
    list_path = os.path.join(out, "demo.PGS.xml")
    with open(list_path, encoding="utf-8") as source:
        text = source.read()
    text = text.replace('<BasePageList count="%d">' % pages, '<BasePageList count="%d">' % header_number)
    text = text.replace("  </BasePageList>", '    <Page key="%d" value="Header"/>\n  </BasePageList>' % header_number)
    with open(list_path, "w", encoding="utf-8") as target:
        target.write(text)

    if not links:
        return
    for entry in sorted(os.listdir(out)):
        if not re.match(r"P\d+\.XPG\.xml$", entry):
            continue
        path = os.path.join(out, entry)
        with open(path, encoding="utf-8") as source:
            text = source.read()
        text = text.replace("  </NumberOfObjectBase>", LINKS % header_number + "  </NumberOfObjectBase>", 1)
        with open(path, "w", encoding="utf-8") as target:
            target.write(text)


if __name__ == "__main__":
    main()
