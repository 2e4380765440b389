// SPDX-License-Identifier: GPL-3.0-or-later

// The real main window, shown on Qt's offscreen platform and set up by its
// own controls for the largest batch the window allows: 32e3 passwords of 99
// characters. Shared by the window benchmarks.
#pragma once

#include "support/offscreen_application.h"
#include "support/window_driver.h"
#include "ui/main_window.h"
#include "ui/password_list_model.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>

namespace keswold::bench {

// Runs the registered benchmarks inside the offscreen application.
inline int runWindowBenchmarks(int argc, char** argv) {
    testing::OffscreenApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

class LargestBatchWindow : public QObject {
  public:
    static constexpr int kCount = 32000;

    // `classes` are the boxes to leave ticked, by object name: class boxes,
    // and "Use All".
    explicit LargestBatchWindow(std::initializer_list<const char*> classes) {
        window_.show();
        const testing::WindowDriver driver(window_, [this](const char* name) {
            if (problem_.empty())
                problem_ = std::string("no control named ") + name;
        });
        list_ = driver.control<QListView>("lstPasswords");
        generate_ = driver.control<QPushButton>("cmdGenerate");
        auto* count = driver.field("txtTotalPasswords");
        auto* length = driver.field("txtLength");
        if (!problem_.empty())
            return;
        list_->viewport()->installEventFilter(this);
        count->setText("32e3");
        length->setText("99");

        // Ticks and unticks by clicks, as the user would, so that whatever
        // the window does on a click of a class box happens here too.
        // "Use All" comes last, as it locks the class boxes.
        auto wanted = [&classes](const char* name) {
            for (const char* c : classes)
                if (std::string(c) == name)
                    return true;
            return false;
        };
        for (const char* name : testing::kClassBoxes)
            driver.tick(name, wanted(name));
        driver.tick(testing::kUseAllBox, wanted(testing::kUseAllBox));
        if (!problem_.empty())
            return;
        // The first show's layout and painting, done before any timing.
        paint();
        if (!generate_->isEnabled())
            problem_ = "Generate is disabled";
    }

    // Empty when the window is ready for the benchmark, else what is wrong.
    const std::string& problem() const { return problem_; }

    // Skips the benchmark when the window could not be set up; true if so.
    bool skipIfNotReady(benchmark::State& state) const {
        if (!problem_.empty())
            state.SkipWithError(problem_.c_str());
        return !problem_.empty();
    }

    // After the timed batches: marks the run an error when a batch went wrong.
    void checkAfterRun(benchmark::State& state) const {
        if (!problem_.empty())
            state.SkipWithError(problem_.c_str());
        else if (!showsLargestBatch())
            state.SkipWithError("the list does not show the batch");
    }

    // A click on Generate; the batch is made before it returns.
    void clickGenerate() { generate_->click(); }

    // Runs the event loop, as after the click, until it has nothing left to
    // do and the list has been painted: the model's reset lays the rows out
    // later, on a zero timer, and the painting follows.
    void paint() {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        const int paintsBefore = paints_;
        for (int round = 0; round < 1000; ++round) {
            const bool busy = dispatcher->processEvents(QEventLoop::AllEvents);
            if (!busy && paints_ > paintsBefore)
                return;
        }
        problem_ = "the list was not painted";
    }

    // True when the list holds the largest batch and shows its first row.
    bool showsLargestBatch() const {
        return window_.passwordList().passwords().size() == static_cast<std::size_t>(kCount) &&
               list_->indexAt(QPoint(2, 2)).row() == 0;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == list_->viewport() && event->type() == QEvent::Paint)
            ++paints_;
        return false;
    }

  private:
    MainWindow window_{[] {}};
    QListView* list_ = nullptr;
    QPushButton* generate_ = nullptr;
    int paints_ = 0;
    std::string problem_;
};

} // namespace keswold::bench
