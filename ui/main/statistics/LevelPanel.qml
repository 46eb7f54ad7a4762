import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Ui

// The level ring beside the rank, the XP figures and three stat pills.
Rectangle {
    id: panel
    required property ProgressStatistics stats

    implicitHeight: 2 * 28 + Math.max(ring.height, info.implicitHeight)
    color: Theme.bgTertiary
    radius: Theme.radiusXl
    border.color: Theme.border

    RowLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: Theme.spaceXl

        Item {
            id: ring
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 100
            implicitHeight: 100

            Rectangle {
                anchors.centerIn: parent
                width: 88
                height: 88
                radius: 44
                color: Theme.bgSecondary
                border.color: Theme.border

                Column {
                    anchors.centerIn: parent
                    AppText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: NumberFormat.count(panel.stats.level)
                        textSize: Theme.text2xl
                        font.weight: Font.ExtraBold
                        lineHeightMode: Text.FixedHeight
                        lineHeight: 28
                    }
                    AppText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "LEVEL"
                        textSize: 9
                        font.weight: Font.Bold
                        font.letterSpacing: 0.05 * 9
                        color: Theme.textMuted
                    }
                }
            }

            // A ring of radius 46 on the 100-unit square: the track, then the arc from the
            // top, clockwise, drawn as a dash of the circumference shifted by `offset`.
            Canvas {
                id: arc
                readonly property real dash: 289
                property real offset: dash - dash * Math.max(0, Math.min(100, panel.stats.levelProgress)) / 100

                anchors.fill: parent
                Behavior on offset {
                    NumberAnimation {
                        duration: 500
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: [0.25, 0.1, 0.25, 1, 1, 1]
                    }
                }
                onOffsetChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.lineWidth = 5
                    ctx.strokeStyle = Theme.wash
                    ctx.beginPath()
                    ctx.arc(50, 50, 46, 0, 2 * Math.PI)
                    ctx.stroke()
                    const length = Math.min(dash - offset, 2 * Math.PI * 46)
                    if (length <= 0.01)
                        return
                    ctx.strokeStyle = Theme.accent
                    ctx.lineCap = "round"
                    ctx.beginPath()
                    ctx.arc(50, 50, 46, -Math.PI / 2, -Math.PI / 2 + length / 46, false)
                    ctx.stroke()
                }
            }
        }

        ColumnLayout {
            id: info
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 0

            RowLayout {
                spacing: 10
                AppText {
                    Layout.alignment: Qt.AlignBaseline
                    text: panel.stats.rank.toUpperCase()
                    textSize: 24
                    font.weight: Font.ExtraBold
                }
                AppText {
                    Layout.alignment: Qt.AlignBaseline
                    text: NumberFormat.count(panel.stats.xp) + " XP"
                    textSize: Theme.textXs
                    font.weight: Font.Bold
                    color: Theme.accent
                }
            }
            AppText {
                Layout.topMargin: Theme.spaceXs
                text: NumberFormat.count(panel.stats.xpToNext) + " XP to next level"
                textSize: Theme.textSm
                color: Theme.textSecondary
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spaceMd
                spacing: Theme.spaceSm
                StatPill {
                    icon: "rocket"
                    tone: Theme.accentSuccess
                    value: NumberFormat.count(panel.stats.learned)
                    label: "Learned"
                }
                StatPill {
                    icon: "flame"
                    tone: Theme.accentWarning
                    value: NumberFormat.count(panel.stats.currentStreak)
                    label: "Streak"
                }
                StatPill {
                    icon: "target"
                    tone: Theme.accent
                    value: NumberFormat.count(panel.stats.reviews)
                    label: "Reviews"
                }
            }
        }
    }
}
