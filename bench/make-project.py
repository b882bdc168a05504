#!/usr/bin/python3
"""Writes a synthetic project of N pages and T tags, built from the demo project's file kinds.

Every page holds 62 objects: shapes of each kind, texts, a clock, multi-language strings,
tag values with their controls, bitmaps, a group holding a group, and a page link that
embeds a shared header page; and one switch lamp. Each page reads 10 tags. The other files
are the demo's, with the tag database, the page list and the start page widened to the
generated pages and tags.

    bench/make-project.py OUT_DIR PAGES [TAGS]
"""

import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "examples", "demo")
TAGS_PER_PAGE = 10

FONT = ('FontName="DejaVu Sans" Italic="false" Underline="false" Weight="4" FontSize="11" '
        'Format="4" FontColor="#2c3e50" BackgroundColor="#ffffff" BackgroundMode="transparency"')


def page_name(number):
    return "P%04d" % number


def tag_name(number):
    return "T%07d" % number


class Page:
    """Collects the objects of one page with increasing indexes."""

    def __init__(self, number, pages, tags):
        self.number = number
        self.pages = pages
        self.tags = tags
        self.index = 0
        self.count = 0
        self.bitmaps = []

    def obj(self, x1, y1, x2, y2, name, body, depth=0):
        self.index += 1
        self.count += 1
        pad = "    " + "    " * depth
        return ('%s<ObjectBase index="%d" ObjectX1="%d" ObjectY1="%d" ObjectX2="%d" ObjectY2="%d" '
                'ObjectText="%s">\n%s%s\n%s</ObjectBase>\n'
                % (pad, self.index, x1, y1, x2, y2, name, pad + "  ", body, pad))

    def shapes(self, x, y, depth=0):
        """One object of every shape kind, in a row starting at x, y."""
        kinds = [
            '<RectDetails PenColor="#1f3b5a" BackgroundColor="#5d7d9e" BackgroundMode="fill" PenType="0" PenWidth="1"/>',
            '<RoundRectDetails PenColor="#34495e" BackgroundColor="#f4f6f7" BackgroundMode="fill" PenType="0" PenWidth="1" RoundX="8" RoundY="8"/>',
            '<CircleDetails PenColor="#2c3e50" BackgroundColor="#27ae60" BackgroundMode="fill" PenType="0" PenWidth="1"/>',
            '<LineDetails PenColor="#d63b2f" PenWidth="2" X1="%d" Y1="%d" X2="%d" Y2="%d"/>',
            '<PolylineDetails PenColor="#7f8c8d" PenWidth="3" BackgroundColor="#7f8c8d" BackgroundMode="fill">'
            '<NumberOfPoints><Pair X="%d" Y="%d"/><Pair X="%d" Y="%d"/><Pair X="%d" Y="%d"/></NumberOfPoints></PolylineDetails>',
            '<PolygonDetails PenColor="#2c3e50" PenWidth="1" BackgroundColor="#ecf0f1" BackgroundMode="fill">'
            '<NumberOfPoints><Pair X="%d" Y="%d"/><Pair X="%d" Y="%d"/><Pair X="%d" Y="%d"/></NumberOfPoints></PolygonDetails>',
            '<ArcDetails PenColor="#2c3e50" HalfX="20" HalfY="20" StartAngle="180"/>',
            '<ClosedArcDetails PenColor="#2c3e50" HalfX="20" HalfY="10" StartAngle="90" BackgroundColor="#d5dbdb" BackgroundMode="fill"/>',
            '<RoundArcDetails PenColor="#f39c12" HalfX="20" HalfY="20" StartAngle="270" BackgroundColor="#f39c12" BackgroundMode="fill"/>',
        ]
        out = []
        for i, body in enumerate(kinds):
            x1, y1, x2, y2 = x + i * 44, y, x + i * 44 + 40, y + 40
            if "LineDetails" in body:
                body = body % (x1, y1 + 20, x2, y1 + 20)
            elif "NumberOfPoints" in body:
                body = body % (x1, y2, x1 + 20, y1, x2, y2)
            out.append(self.obj(x1, y1, x2, y2, "Shape%d" % self.index, body, depth))
        return "".join(out)

    def text(self, x, y, label, depth=0):
        return self.obj(x, y, x + 120, y + 20, "Label%d" % (self.index + 1),
                        '<TextDetails ObjectText="%s" %s/>' % (label, FONT), depth)

    def tag_value(self, x, y, point):
        index = self.index + 1
        return self.obj(x, y, x + 90, y + 20, "Value%d" % index,
                        '<TagValueObjectDetails ObjectText="--.-" %s/>\n'
                        '      <ControlBase index="0" ControlConditionID="-1" ControlObjectIndex="%d" '
                        'ControlLevel="0" ControlType="TagValueControl">\n'
                        '        <TagValueControlDetails PointIndex="%d" FullLength="6" FloatLength="1" '
                        'HexaForm="false" ZeroPrefix="false" ShowThousandsSeparator="false"/>\n'
                        '      </ControlBase>' % (FONT, index, point))

    def bitmap(self, x, y, name):
        body = self.obj(x, y, x + 40, y + 40, name,
                        '<BitmapDetails UseTransMode="false" TransColor="#ffffff"/>')
        self.bitmaps.append("%s_%d.bmp" % (name, self.index))
        return body

    def link(self, x, y, target):
        index = self.index + 2
        return (self.obj(x, y, x + 180, y + 50, "Button%d" % (self.index + 1),
                         '<RoundRectDetails PenColor="#2e86de" BackgroundColor="#2e86de" BackgroundMode="fill" '
                         'PenType="0" PenWidth="1" RoundX="12" RoundY="12"/>')
                + self.obj(x, y, x + 180, y + 50, "Go%d" % index,
                           '<TextDetails ObjectText="%s" %s/>\n'
                           '      <ControlBase index="0" ControlConditionID="-1" ControlObjectIndex="%d" '
                           'ControlLevel="0" ControlType="OpenPage">\n'
                           '        <OpenPageDetails Text="%s.XPG"/>\n'
                           '      </ControlBase>' % (target, FONT, index, target)))

    def group(self, x, y):
        """A group of four members, one of them a group of three."""
        self.index += 1
        self.count += 1
        outer = self.index
        inner_members = "".join(self.obj(x + 20 + i * 30, y + 60, x + 44 + i * 30, y + 84,
                                         "Inner%d" % (self.index + 1),
                                         '<CircleDetails PenColor="#000000" BackgroundColor="#ffffff" '
                                         'BackgroundMode="fill" PenType="0" PenWidth="1"/>', 4)
                                for i in range(3))
        members = self.text(x + 4, y + 4, "group", 2)
        members += self.obj(x + 4, y + 30, x + 200, y + 32, "Rule%d" % (self.index + 1),
                            '<LineDetails PenColor="#b0bec5" PenWidth="1" X1="%d" Y1="%d" X2="%d" Y2="%d"/>'
                            % (x + 4, y + 31, x + 200, y + 31), 2)
        members += self.obj(x + 150, y + 4, x + 200, y + 28, "Box%d" % (self.index + 1),
                            '<RectDetails PenColor="#1f3b5a" BackgroundColor="#1f3b5a" BackgroundMode="fill" '
                            'PenType="0" PenWidth="1"/>', 2)
        self.index += 1
        self.count += 1
        inner = ('        <ObjectBase index="%d" ObjectX1="%d" ObjectY1="%d" ObjectX2="%d" ObjectY2="%d" '
                 'ObjectText="InnerGroup%d">\n          <GroupDetails>\n%s          </GroupDetails>\n'
                 '        </ObjectBase>\n' % (self.index, x + 10, y + 50, x + 200, y + 100, self.index,
                                              inner_members))
        return ('    <ObjectBase index="%d" ObjectX1="%d" ObjectY1="%d" ObjectX2="%d" ObjectY2="%d" '
                'ObjectText="Group%d">\n      <GroupDetails>\n%s%s      </GroupDetails>\n    </ObjectBase>\n'
                % (outer, x, y, x + 210, y + 110, outer, members, inner))

    def xml(self):
        name = page_name(self.number)
        # The header page is the last page of the list.
        objects = self.obj(0, 0, 800, 44, "Header",
                           '<PageLinkDetails ControlType="AlwaysVisible" BackgroundShow="visible" '
                           'PageType="general" PageNum="%d" UsePosCtrl="false"/>' % (self.pages + 1))
        objects += self.bitmap(6, 2, "Logo")
        objects += self.obj(56, 0, 300, 44, "Title",
                            '<TextDetails ObjectText="%s" %s/>' % (name, FONT))
        objects += self.obj(540, 0, 792, 44, "Clock",
                            '<DateDetails DisplayType="yy/MM/dd hh:mm:ss" %s/>' % FONT)
        objects += self.obj(300, 0, 530, 44, "Language",
                            '<MultistringValueDetails GroupNo="1" Value="2" %s/>' % FONT)
        for point in range(1, TAGS_PER_PAGE + 1):
            objects += self.text(10, 30 + point * 24, "Tag %d" % point)
            objects += self.tag_value(140, 30 + point * 24, point)
        objects += self.shapes(250, 60)
        objects += self.shapes(250, 110)
        objects += self.group(250, 170)
        objects += self.bitmap(480, 170, "Picture")
        targets = [page_name((self.number + step - 1) % self.pages + 1) for step in (0, 1, 2, 3)]
        for i, target in enumerate(targets):
            objects += self.link(8 + i * 198, 414, target)
        while self.count < 62:
            objects += self.text(480, 220 + (self.count - 52) * 20, "note")
        tag_infos = "".join(
            '    <TagInfo index="%d" TagName="Bench.%s" DataType="Float"/>\n'
            % (point, tag_name((self.number * TAGS_PER_PAGE + point) % self.tags))
            for point in range(1, TAGS_PER_PAGE + 1))
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<ZolmetPageFile>\n'
                '  <FileInformation FileName="%s" X1="0" Y1="0" X2="800" Y2="480" PageType="Base" '
                'PageColor="#dfe5eb" OpenCommandIndex="-1" CloseCommandIndex="-1" Level="0"/>\n'
                '  <NumberOfObjectBase>\n%s  </NumberOfObjectBase>\n  <SwitchLampObjInfos>\n%s  </SwitchLampObjInfos>\n'
                '  <NumberOfFullTagInfo value="%d">\n%s  </NumberOfFullTagInfo>\n'
                '  <NumberOfRearTagInfo/>\n</ZolmetPageFile>\n'
                % (name, objects, LAMP, TAGS_PER_PAGE, tag_infos))


# A switch lamp that shows tag 1 of its page and writes it when touched.
LAMP = ('''    <SwitchLampObjInfo Height="40" Width="72" Left="700" Top="300" DelayTime="0" UseDisplayDelay="false"
                       TouchDelay="0" TouchType="0" UseLamp="true" NoShape="false" TouchSecurity="0" TouchCondition="-1"
                       Point1Index="1" Point2Index="-1" Point3Index="-1" Point4Index="-1" SubType="0" LampType="0">
      <DownTouchInfo>
        <TagWriteDetails PointIndex="1" WriteType="1" WriteValue="0"/>
      </DownTouchInfo>
      <UpTouchInfo/>
      <StatusCount>
        <Status index="0" value="0"/>
        <Status index="1" value="1"/>
      </StatusCount>
      <TextObjectCount>
        <TextObject index="0" StringData="OFF" FontColor="#ffffff" FontName="DejaVu Sans" FontWeight="true" FontItalic="false"
                    FontUnderline="false" FontSize="9" FontStanding="5" StringGroupNo="-1" StringIndex="-1"/>
        <TextObject index="1" StringData="ON" FontColor="#ffffff" FontName="DejaVu Sans" FontWeight="true" FontItalic="false"
                    FontUnderline="false" FontSize="9" FontStanding="5" StringGroupNo="-1" StringIndex="-1"/>
      </TextObjectCount>
    </SwitchLampObjInfo>
''')

HEADER = '''<?xml version="1.0" encoding="UTF-8"?>
<ZolmetPageFile>
  <FileInformation FileName="Header" X1="0" Y1="0" X2="800" Y2="44" PageType="Base"
                   PageColor="#1f3b5a" OpenCommandIndex="-1" CloseCommandIndex="-1" Level="0"/>
  <NumberOfObjectBase>
    <ObjectBase index="1" ObjectX1="0" ObjectY1="0" ObjectX2="800" ObjectY2="44" ObjectText="Bar">
      <RectDetails PenColor="#1f3b5a" BackgroundColor="#1f3b5a" BackgroundMode="fill" PenType="0" PenWidth="1"/>
    </ObjectBase>
    <ObjectBase index="2" ObjectX1="600" ObjectY1="0" ObjectX2="792" ObjectY2="44" ObjectText="Plant">
      <TextDetails ObjectText="BENCH PLANT" %s/>
    </ObjectBase>
  </NumberOfObjectBase>
  <SwitchLampObjInfos/>
  <NumberOfFullTagInfo value="0"/>
  <NumberOfRearTagInfo/>
</ZolmetPageFile>
''' % FONT.replace('#2c3e50', '#ffffff')


def find_bitmap(folder):
    """A logo of the demo (any of its bitmaps if it has none)."""
    found = []
    for root, _, files in sorted(os.walk(folder)):
        found += [os.path.join(root, name) for name in sorted(files) if name.endswith(".bmp")]
    logos = [path for path in found if os.path.basename(path).startswith("Logo")]
    return (logos or found)[0]


def write(path, text):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def read(path):
    with open(path, encoding="utf-8") as source:
        return source.read()


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out, pages = sys.argv[1], int(sys.argv[2])
    tags = int(sys.argv[3]) if len(sys.argv) > 3 else pages * TAGS_PER_PAGE
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)

    for entry in os.listdir(DEMO):
        if entry.endswith(".xml") and not entry.endswith(".XPG.xml"):
            shutil.copy(os.path.join(DEMO, entry), out)
    shutil.copytree(os.path.join(DEMO, "img", "lamps"), os.path.join(out, "img", "lamps"))
    logo = find_bitmap(os.path.join(DEMO, "img"))

    database = os.path.join(out, "demo.DBX.xml")
    bench_tags = "".join(
        '      <Tag Name="%s" index="%d" DataType="Float" InitValue="0" SaveElement="false" Address="" '
        'EngMin="0" EngMax="100" ClippingMode="false" SetScale="false" Device="" RealPoint="false"/>\n'
        % (tag_name(i), 100 + i) for i in range(tags))
    text = read(database)
    demo_tags = len(re.findall(r"<Tag ", text))
    text = text.replace("  </TagLists>",
                                  '    <Group Name="Bench">\n%s    </Group>\n  </TagLists>' % bench_tags)
    write(database, re.sub(r'<TotalTags value="\d+"/>', '<TotalTags value="%d"/>' % (tags + demo_tags), text))

    write(os.path.join(out, "demo.PGS.xml"),
          '<?xml version="1.0" encoding="UTF-8"?>\n<ZolmetPageFiles>\n  <BasePageList count="%d">\n%s'
          '  </BasePageList>\n  <PopupPageList count="0"/>\n  <KeypadPageList/>\n</ZolmetPageFiles>\n'
          % (pages + 1, "".join('    <Page key="%d" value="%s"/>\n' % (n, page_name(n))
                                for n in range(1, pages + 1)) + '    <Page key="%d" value="Header"/>\n' % (pages + 1)))
    write(os.path.join(out, "Header.XPG.xml"), HEADER)
    project = os.path.join(out, "demo.XPR.xml")
    write(project, read(project).replace('InitPage="Main.XPG"', 'InitPage="%s.XPG"' % page_name(1)))

    for number in range(1, pages + 1):
        page = Page(number, pages, tags)
        write(os.path.join(out, page_name(number) + ".XPG.xml"), page.xml())
        folder = os.path.join(out, "img", page_name(number))
        os.makedirs(folder)
        for bitmap in page.bitmaps:
            shutil.copy(logo, os.path.join(folder, bitmap))


if __name__ == "__main__":
    main()
