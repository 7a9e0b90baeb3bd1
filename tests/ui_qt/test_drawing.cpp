// What the widgets draw: updates inside a bracket are drawn once at its end, aligned controls
// share the client area, every picture has an image, and the whole window can be grabbed.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

#include "platform/ui/AlignLayout.h"
#include "platform/ui/qt/QtPictures.h"
#include "tests/ui_qt/SampleForm.h"

namespace {
// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
    // Watch a view's viewport and not the view itself: the rows are painted on the viewport. The
    // filter ends with the counter, since Qt drops a destroyed filter object.
    explicit TPaintCounter(QWidget* w) { w->installEventFilter(this); }
    int Paints = 0;

protected:
    // Returns false so that the widget still gets the event and really paints; the counter just
    // looks on.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

// Turns edges into position and size, with right and bottom exclusive: TRect(0, 27, 247, 484)
// becomes a QRect at (0, 27), 247 wide and 457 high.
QRect Geometry(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}
}  // namespace

TEST_F(QtFormTest, TreeUpdatesInsideABracketAreDrawnOnceAtItsEnd)
{
    QTreeWidget* tree = TreeWidget();
    QTest::qWait(50);  // the first showing is drawn
    TPaintCounter counter(tree->viewport());
    // Building the form has already caused rebuilds, so the test compares the difference and not
    // the total.
    const int rebuilds = Backend->RebuildCount();

    Form->Tree->Items().BeginUpdate();
    Form->Tree->Items().Clear();
    for (int i = 0; i < 50; ++i) {
        TTreeNode* n = Form->Tree->Items().AddChild(nullptr, "node " + std::to_string(i));
        Form->Tree->Items().AddChild(n, "child");
        // Gives a paint asked for too early the chance to arrive. Without this the count of zero
        // below would prove nothing, as no event would have been handled.
        QApplication::processEvents();
    }
    EXPECT_EQ(counter.Paints, 0);
    Form->Tree->Items().EndUpdate();
    QApplication::processEvents();

    // Clearing the tree and adding 100 nodes together cost a single rebuild.
    EXPECT_EQ(Backend->RebuildCount(), rebuilds + 1);
    ASSERT_EQ(tree->topLevelItemCount(), 50);
    EXPECT_EQ(tree->topLevelItem(49)->text(0), "node 49");
    EXPECT_EQ(tree->topLevelItem(49)->child(0)->text(0), "child");
    // Qt may merge the paint requests into one or deliver them in two parts, hence the range;
    // painting for single nodes would give far more.
    EXPECT_GE(counter.Paints, 1);
    EXPECT_LE(counter.Paints, 2);
}

TEST_F(QtFormTest, ListUpdatesInsideABracketAreDrawnOnceAtItsEnd)
{
    QTreeView* list = ListWidget();
    const int rebuilds = Backend->RebuildCount();
    Form->List->Items().BeginUpdate();
    Form->List->Items().Clear();
    // The value is twice the row number, so the last row, 999, must show "1998" in its second
    // column. That catches rows or columns that are shifted.
    for (int i = 0; i < 1000; ++i) {
        TListItem* item = Form->List->Items().Add();
        item->SetCaption("row " + std::to_string(i));
        item->SubItems().Add(std::to_string(i * 2));
    }
    // Nothing new is shown yet, and the old rows, whose items are gone, show nothing.
    EXPECT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(Backend->RebuildCount(), rebuilds);
    Form->List->Items().EndUpdate();
    EXPECT_EQ(Backend->RebuildCount(), rebuilds + 1);
    ASSERT_EQ(list->model()->rowCount(), 1000);
    EXPECT_EQ(RowText(list, 999, 1), "1998");
}

TEST_F(QtFormTest, TreeNodesAddedDeletedAndSortedOutsideABracketFollowTheModel)
{
    QTreeWidget* tree = TreeWidget();
    TTreeNodes& nodes = Form->Tree->Items();
    // Alpha goes in front of the three nodes of the form, so Processes moves from index 0 to 1,
    // where the next check looks for its child.
    TTreeNode* first = nodes.AddChildFirst(nullptr, "Alpha");
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Alpha");
    nodes.AddChild(Form->Processes, "init");
    ASSERT_EQ(tree->topLevelItem(1)->childCount(), 1);
    // Renaming leaves the node in first place, so before the sort the order is Zulu, Processes,
    // Modules, Drivers. Sorting turns it round completely, so no node can pass by having stayed
    // where it was.
    first->SetText("Zulu");
    Form->Tree->AlphaSort();
    QStringList order;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) order << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(order, (QStringList{"Drivers", "Modules", "Processes", "Zulu"}));
    // Takes its child "init" along: four top-level nodes become three. Form->Processes must not be
    // used after this.
    Form->Processes->Delete();
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    nodes.Clear();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

// Expected holds one rectangle for each request, in the order of the requests and not in the order
// in which the room is given out. A request is an alignment, the bounds as set, and whether the
// control is visible.
struct TAlignCase {
    const char* Name;
    std::vector<TAlignRequest> Requests;
    std::vector<TRect> Expected;
};

TEST(AlignRects, AlignedControlsShareTheClientAreaInTheirOrder)
{
    const TRect client(0, 0, 700, 500);
    // In the main window case the bottom strip comes last in the list, yet both left strips
    // already end at 484: it is 16 high (496 - 480) and lands at 484 to 500 before the left and
    // client controls get their share. In the last case the top strip takes 450 of 500, so the
    // bottom one gets 50 of the 100 it wants.
    const TAlignCase cases[] = {
        {"main window",
         {{alTop, TRect(0, 0, 700, 27), true},
          {alLeft, TRect(0, 27, 247, 400), true},
          {alLeft, TRect(247, 27, 249, 400), true},
          {alClient, TRect(0, 0, 10, 10), true},
          {alBottom, TRect(0, 480, 700, 496), true}},
         {TRect(0, 0, 700, 27), TRect(0, 27, 247, 484), TRect(247, 27, 249, 484),
          TRect(249, 27, 700, 484), TRect(0, 484, 700, 500)}},
        {"hidden control takes no room",
         {{alTop, TRect(0, 0, 50, 30), false}, {alClient, TRect(), true}},
         {TRect(0, 0, 50, 30), TRect(0, 0, 700, 500)}},
        {"unaligned keeps its bounds; right side from the right",
         {{alNone, TRect(5, 5, 25, 25), true}, {alRight, TRect(0, 0, 100, 10), true}},
         {TRect(5, 5, 25, 25), TRect(600, 0, 700, 500)}},
        {"a strip larger than what is left is cut",
         {{alTop, TRect(0, 0, 10, 450), true}, {alBottom, TRect(0, 0, 10, 100), true}},
         {TRect(0, 0, 700, 450), TRect(0, 450, 700, 500)}},
    };
    for (const TAlignCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TRect> rects = AlignRects(client, c.Requests);
        // The loop below indexes both vectors together, so a difference in length has to end the
        // test here.
        ASSERT_EQ(rects.size(), c.Expected.size());
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_EQ(Geometry(rects[i]), Geometry(c.Expected[i])) << "control " << i;
    }
}

TEST_F(QtFormTest, FormControlsAreLaidOutByTheirAlignment)
{
    QWidget* window = Backend->WidgetOf(Form);
    window->resize(800, 600);
    QApplication::processEvents();
    QTreeWidget* tree = TreeWidget();
    auto* status = WidgetOf<QStatusBar>(Form->Status);
    auto* pages = WidgetOf<QTabWidget>(Form->Pages);
    // Heights are measured from the tree's parent, not from the 600 of the window, because the
    // menu bar may take a part of that.
    QWidget* client = tree->parentWidget();
    EXPECT_EQ(tree->geometry(), QRect(0, 27, 200, client->height() - 27 - 18));
    EXPECT_EQ(status->geometry(), QRect(0, client->height() - 18, client->width(), 18));
    EXPECT_EQ(pages->geometry().left(), 203);
    // QRect::right() is the last pixel inside, one less than the width.
    EXPECT_EQ(pages->geometry().right(), client->width() - 1);

    // The splitter drags the tree's width.
    QWidget* splitter = Backend->WidgetOf(Form->Splitter);
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(1, 50));
    // Built by hand so that it carries the left button as held down, which makes it a drag. From x
    // = 1 to x = 41 is 40 pixels, so the tree grows from 200 to 240, in the model and on the
    // screen.
    QMouseEvent move(QEvent::MouseMove, QPointF(41, 50), splitter->mapToGlobal(QPointF(41, 50)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(splitter, &move);
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(41, 50));
    EXPECT_EQ(Form->Tree->Width(), 240);
    EXPECT_EQ(tree->width(), 240);
}

TEST(Pictures, EveryStockPictureHasA16PixelImageEvenWithoutATheme)
{
    // Relies on the pictures being numbered without gaps from spFolder to spAbout; one added after
    // spAbout would not be covered.
    for (int stock = spFolder; stock <= spAbout; ++stock) {
        SCOPED_TRACE(stock);
        const auto picture = static_cast<TStockPicture>(stock);
        EXPECT_FALSE(DrawnPicture(picture).pixmap(16, 16).isNull());
        EXPECT_FALSE(PictureIcon(TImageEntry{picture, ""}).pixmap(16, 16).isNull());
    }
    // Neither a stock picture nor a name: the icon is null, which is the one case here without an
    // image.
    EXPECT_TRUE(PictureIcon(TImageEntry{spNone, ""}).isNull());
    // A handle type name the theme does not know still gets a picture.
    EXPECT_FALSE(PictureIcon(TImageEntry{spNone, "NoSuchIconName"}).pixmap(16, 16).isNull());
}

TEST_F(QtFormTest, GrabbedWindowShowsTheControls)
{
    QWidget* window = Backend->WidgetOf(Form);
    Form->Tree->Items().AddChild(Form->Processes, "init [1]")->SetImageIndex(2);
    // The node has a child by now, so the form's lazy handler adds none when it opens.
    Form->Processes->Expand(false);
    Form->Tree->SetSelected(Form->Processes);
    Form->List->SetSelected(Form->List->Items()[0]);
    window->resize(640, 420);
    QApplication::processEvents();
    const QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Written to the working directory of the test run, which therefore has to be writable.
    EXPECT_TRUE(image.save("ui_qt_sample_form.png"));
    // Not a blank window: the tree's and the list's pictures and texts vary the pixels.
    QSet<QRgb> colours;
    // Looks at one pixel in nine, about 30,000 for a 640 by 420 image, which is plenty to find
    // more than 20 colours.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
}

// The handler changes the node while the backend is asking for its picture. That change must
// neither start the drawing over without end nor add the node's item twice.
TEST_F(QtFormTest, ImageHandlersThatSetTheNodesPicturesDrawEachNodeOnce)
{
    // As the program's tree does: the picture follows the node's state, set when asked.
    Form->Tree->OnGetImageIndex = [](TObject*, TTreeNode* n) {
        n->SetImageIndex(n->Count() > 0 ? 1 : 0);
    };
    QTreeWidget* tree = TreeWidget();
    TTreeNodes& nodes = Form->Tree->Items();
    nodes.AddChild(Form->Drivers, "driver 0");  // drawn alone, outside a bracket
    nodes.BeginUpdate();
    nodes.AddChild(Form->Modules, "libc.so.6");  // drawn with the whole tree at the end
    nodes.AddChild(Form->Modules, "libm.so.6");
    nodes.EndUpdate();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    // An item drawn twice would show up in these child counts.
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(2)->childCount(), 1);
    // Modules has two children, so the handler chose index 1, the open folder in the form's image
    // list; the pixels of the drawn icon must agree with it.
    EXPECT_EQ(Form->Modules->ImageIndex(), 1);
    EXPECT_EQ(tree->topLevelItem(1)->icon(0).pixmap(16, 16).toImage(),
              PictureIcon(TImageEntry{spFolderOpen, ""}).pixmap(16, 16).toImage());
}
