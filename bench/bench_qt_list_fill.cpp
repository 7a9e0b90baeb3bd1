// What a report list of 10,000 rows costs in the Qt backend (offscreen): filling it through
// AddRow inside one update bracket, beside filling a plain QTreeWidget with the same texts
// directly; and sorting it by a grouped-number column and by a text column through
// CompareListItems. A run ends with the ratios: our fill to the plain fill (target: at most
// 1.5) and each sort to our fill (target: below 1), with the shares of our own code (the same
// fill and sorts with no widget behind the list).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/qt/QtBackend.h"
#include "program/components/ListRows.h"

namespace {

constexpr int kRows = 10000;

struct TRowTexts {
    AnsiString Name;
    AnsiString Size;
    AnsiString Address;
    AnsiString Path;
};

// Rows like those of a module page: a name, a grouped size, an address and a path, in an
// order unrelated to any of them.
const std::vector<TRowTexts>& Rows()
{
    static const std::vector<TRowTexts> rows = [] {
        std::mt19937 random(42);
        std::vector<TRowTexts> r;
        r.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const uint32_t key = random();
            const AnsiString name = "lib" + std::to_string(key % 100000) + ".so";
            r.push_back({name, FormatGroupedNumber(key % 50000000),
                         FormatAddress(static_cast<DWORD_PTR>(0x7f0000000000ULL) + key * 4096ULL),
                         "/usr/lib/x86_64-linux-gnu/" + name});
        }
        return r;
    }();
    return rows;
}

// A form with one report list; when shown, the Qt backend draws it, else the list is only the
// window classes' state.
// Runs the pending events and then paints every shown window at once, so that each timed
// operation pays for exactly one repaint of what it changed (Qt otherwise defers repaints to a
// timer that may or may not fire inside the timed part).
void DrawNow()
{
    QCoreApplication::processEvents();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->repaint();
}

struct TListWindow {
    TForm Form{nullptr};
    TListView* List;

    explicit TListWindow(bool shown = true) : List(new TListView(&Form))
    {
        Form.SetBounds(0, 0, 800, 600);
        List->SetParent(&Form);
        List->SetAlign(alClient);
        List->SetViewStyle(vsReport);
        AddColumn(List, "Name", 160, taLeftJustify);
        AddColumn(List, "Size", 100, taRightJustify);
        AddColumn(List, "Address", 140, taLeftJustify);
        AddColumn(List, "Path", 300, taLeftJustify);
        if (shown) Form.Show();
        QCoreApplication::processEvents();
    }

    void Fill()
    {
        TListItems& items = List->Items();
        items.BeginUpdate();
        items.Clear();
        for (const TRowTexts& r : Rows())
            AddRow(List, r.Name, r.Size, r.Address, r.Path, -1, nullptr);
        items.EndUpdate();
    }
};

void BM_OurListFill(benchmark::State& state)
{
    TListWindow window;
    for (auto _ : state) {
        window.Fill();
        DrawNow();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_OurListFill)->Unit(benchmark::kMillisecond);

// The same fill with no widget behind the list: the share of AddRow and the window classes.
void BM_OurListFillWithoutWidget(benchmark::State& state)
{
    TListWindow window(false);
    for (auto _ : state) window.Fill();
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_OurListFillWithoutWidget)->Unit(benchmark::kMillisecond);

void BM_PlainQTreeWidgetFill(benchmark::State& state)
{
    QTreeWidget widget;
    widget.setRootIsDecorated(false);
    widget.setUniformRowHeights(true);
    widget.setColumnCount(4);
    widget.setHeaderLabels({"Name", "Size", "Address", "Path"});
    widget.resize(800, 600);
    widget.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        widget.setUpdatesEnabled(false);
        widget.clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(kRows);
        for (const TRowTexts& r : Rows()) {
            auto* item = new QTreeWidgetItem(
                QStringList{QString::fromStdString(r.Name), QString::fromStdString(r.Size),
                            QString::fromStdString(r.Address), QString::fromStdString(r.Path)});
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        widget.addTopLevelItems(items);
        widget.setUpdatesEnabled(true);
        DrawNow();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_PlainQTreeWidgetFill)->Unit(benchmark::kMillisecond);

struct TSortBy {
    int Column;
    CompareKind Kind;
};

int CompareBy(TListItem* a, TListItem* b, LPARAM data)
{
    const auto* by = reinterpret_cast<const TSortBy*>(data);
    return CompareListItems(a, b, by->Column, by->Kind);
}

// Each sort starts from the filled (unsorted) order: the refill is not timed.
void SortBenchmark(benchmark::State& state, TSortBy by, bool shown = true)
{
    TListWindow window(shown);
    for (auto _ : state) {
        state.PauseTiming();
        window.Fill();
        DrawNow();
        state.ResumeTiming();
        window.List->CustomSort(CompareBy, reinterpret_cast<LPARAM>(&by));
        DrawNow();
    }
    state.counters["rows"] = kRows;
}

void BM_OurSortByGroupedNumber(benchmark::State& state)
{
    SortBenchmark(state, {1, 3});
}
BENCHMARK(BM_OurSortByGroupedNumber)->Unit(benchmark::kMillisecond);

void BM_OurSortByText(benchmark::State& state)
{
    SortBenchmark(state, {3, 0});
}
BENCHMARK(BM_OurSortByText)->Unit(benchmark::kMillisecond);

// The comparisons alone: the same sort with no widget to redraw.
void BM_OurSortByGroupedNumberWithoutWidget(benchmark::State& state)
{
    SortBenchmark(state, {1, 3}, false);
}
BENCHMARK(BM_OurSortByGroupedNumberWithoutWidget)->Unit(benchmark::kMillisecond);

void BM_OurSortByTextWithoutWidget(benchmark::State& state)
{
    SortBenchmark(state, {3, 0}, false);
}
BENCHMARK(BM_OurSortByTextWithoutWidget)->Unit(benchmark::kMillisecond);

// The console report, keeping each benchmark's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // One run each, or the mean of the repetitions.
        for (const Run& run : runs)
            if ((run.run_type == Run::RT_Iteration && run.iterations > 0) ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean"))
                FTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const std::string& name) const
    {
        auto found = FTimes.find(name);
        return found == FTimes.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> FTimes;
};

void PrintRatio(const RatioReporter& reporter, const char* label, const char* name,
                const char* base, const char* note)
{
    const double t = reporter.Time(name);
    const double b = reporter.Time(base);
    if (t > 0 && b > 0) std::printf("%-40s %6.2f  (%s)\n", label, t / b, note);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto backend = std::make_unique<TQtBackend>();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatio(reporter, "our fill / plain QTreeWidget fill", "BM_OurListFill",
               "BM_PlainQTreeWidgetFill", "target: at most 1.5");
    PrintRatio(reporter, "our fill without widget / our fill", "BM_OurListFillWithoutWidget",
               "BM_OurListFill", "the share of AddRow and the list model");
    PrintRatio(reporter, "sort by grouped number / our fill", "BM_OurSortByGroupedNumber",
               "BM_OurListFill", "target: below 1");
    PrintRatio(reporter, "sort by text / our fill", "BM_OurSortByText", "BM_OurListFill",
               "target: below 1");
    PrintRatio(reporter, "grouped sort without widget / our fill",
               "BM_OurSortByGroupedNumberWithoutWidget", "BM_OurListFill",
               "the comparisons' share");
    PrintRatio(reporter, "text sort without widget / our fill", "BM_OurSortByTextWithoutWidget",
               "BM_OurListFill", "the comparisons' share");
    benchmark::Shutdown();
    backend.reset();
    return 0;
}
