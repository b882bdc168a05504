// The bundled demo as the panel shows it after tag writes: the header linked into its pages, the
// faceplate that a tag chooses through the multi page link on Main, and the switch lamps in the
// states their tags give.

#include "PanelRun.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvan;

class tst_Demo : public QObject
{
    Q_OBJECT

private slots:
    void pagesAfterTagWrites_data();
    void pagesAfterTagWrites();
    void faceplateBuiltWhenShownFollowsItsTags();

private:
    static QImage screenshot(const QStringList& options);
};

QImage tst_Demo::screenshot(const QStringList& options)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("demo.png"));
    const PanelRun run = runPanel(options + QStringList{ QStringLiteral("--screenshot"), png,
                                                        QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo") });
    if (run.exitCode != 0)
        qWarning().noquote() << run.err;
    return QImage(png);
}

void tst_Demo::pagesAfterTagWrites_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("color");

    const QColor headerBar(QStringLiteral("#1f3b5a"));
    const QColor faceplateTitle(QStringLiteral("#2c5177"));
    QTest::addRow("header linked into Tank") << QStringList{ "--page", "Tank" } << QPoint(400, 20) << headerBar;
    QTest::addRow("header linked into Operate") << QStringList{ "--page", "Operate" } << QPoint(400, 20) << headerBar;
    QTest::addRow("no faceplate: the level panel") << QStringList() << QPoint(770, 75) << QColor(Qt::white);
    QTest::addRow("pump faceplate") << QStringList{ "--set", "panel.faceplate=2" } << QPoint(770, 75) << faceplateTitle;
    QTest::addRow("valve faceplate") << QStringList{ "--set", "panel.faceplate=3" } << QPoint(770, 75) << faceplateTitle;
    QTest::addRow("a number of no faceplate") << QStringList{ "--set", "panel.faceplate=9" } << QPoint(770, 75)
                                              << QColor(Qt::white);
    // The lamps' lenses, beside their texts.
    QTest::addRow("running lamp") << QStringList() << QPoint(322, 190) << QColor(QStringLiteral("#1f9d55"));
    QTest::addRow("stopped lamp") << QStringList{ "--set", "panel.run=0" } << QPoint(322, 190)
                                  << QColor(QStringLiteral("#5d6d7e"));
    QTest::addRow("manual lamp") << QStringList{ "--set", "panel.auto=0" } << QPoint(322, 236)
                                 << QColor(QStringLiteral("#5d6d7e"));
    QTest::addRow("no alarm lamp") << QStringList() << QPoint(322, 282) << QColor(QStringLiteral("#5d6d7e"));
    QTest::addRow("alarm lamp") << QStringList{ "--set", "tank1.alarmcount=2" } << QPoint(322, 282)
                                << QColor(QStringLiteral("#c0392b"));
}

void tst_Demo::pagesAfterTagWrites()
{
    QFETCH(QStringList, options);
    QFETCH(QPoint, point);
    QFETCH(QColor, color);

    const QImage image = screenshot(options);
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixelColor(point), color);
}

// The faceplates wait unbuilt until the tag shows one; built then, their values follow their
// tags: the valve faceplate's setpoint field differs between two setpoints.
void tst_Demo::faceplateBuiltWhenShownFollowsItsTags()
{
    const QRect setpointField(690, 112, 86, 24);
    QList<QImage> fields;
    for (const char* setpoint : { "plc.setpoint=10", "plc.setpoint=87" }) {
        const QImage image = screenshot({ "--set", "panel.faceplate=3", "--set", setpoint });
        QVERIFY(!image.isNull());
        fields.append(image.copy(setpointField));
    }
    QVERIFY2(fields.at(0) != fields.at(1), "the setpoint field shows the tag's value");
}

QTEST_GUILESS_MAIN(tst_Demo)
#include "tst_demo.moc"
