// SPDX-License-Identifier: GPL-3.0-or-later
// The text of --help: every option of cli/BatchOptions.cpp with an example that succeeds and
// writes something (the guide-example test runs each one); the manual page lists the same options.
#include <string>
#include <string_view>

#include "cli/BatchOptions.h"
#include "display/BoardCells.h"

namespace necksim {

// Returns the complete help text, built anew on each call from one raw string literal in which
// only the cell count is variable. Being raw, the literal keeps line breaks, quotes and
// backslashes exactly as typed, so the indentation seen here is what the user sees. The text
// begins right after the opening parenthesis, without a blank line, and ends with a line break, so
// the caller need not add one. A closing parenthesis followed directly by a double quote ends the
// literal, so that pair must not appear within the text.
std::string BatchUsage() {
  // {cells} stands for the number of value cells, counted from the board's table.
  std::string text = R"(Usage: necksim [OPTION]...
Without options, opens the simulator's window. With options, runs without a window: the board
starts with its defaults, the options are applied in the order given, then the outputs are written.

  --set C,R=TEXT        type TEXT into board cell column C (1-4), row R (0-11)
                          necksim --set 3,7=5000 --press heterogeneity --press curve --press execute --summary
  --set NAME=TEXT       type TEXT into the value cell called NAME (see --list-parameters)
                          necksim --set LoadingRate=0.5 --press heterogeneity --press curve --press execute --summary
  --list-parameters[=F] list the {cells} value cells: name, cell, caption, unit, default, range,
                        meaning; F is text (the default) or json; stands alone
                          necksim --list-parameters=json
  --load FILE           load a run file (necksim-run/1) or the board and mode of a saved state
                        (necksim-state/1): all cells back to their defaults, the file's cells
                        typed in, its mode selected; runs nothing
                          necksim --load run.json --press heterogeneity --press curve --press execute --summary
  --replay STATE        perform a saved state's actions again (every cell typed, mode selected,
                        file loaded, row moved and button pressed, in order, an interrupted press
                        ending at the same cycle), with the state's decimal separator; the state
                        it ends in equals the saved one but for necksim_version, created and
                        command_line. Comes before any --set, --mode, --load or --press, which
                        then go on from the replayed state; not with --decimal-separator
                          necksim --replay colleague.json --json again.json --summary
  --save-run FILE       after everything else, write the {cells} value cells and the mode as a run file
                          necksim --mode rate --set RepeatCount=3 --save-run run.json
  --mode M              select the mode: none (-1), rate (0), temperature (1), mea (2)
                          necksim --mode rate --set 1,5=3 --press profile --press curve --press execute --json rate.json
  --press CMD           press a button: heterogeneity (or profile), curve, execute
                          necksim --press heterogeneity --json -
  --json FILE           write the whole state as necksim-state/1 JSON (- for standard output,
                        and then --summary goes to standard error)
                          necksim --press curve --json curve.json
  --csv DIR             write DIR/Chart1.csv .. DIR/Chart4.csv (header series,x,y) and
                        DIR/series.csv, what each series shows with the units of x and y;
                        stress_strain.csv (MPa against the elongation) and, in the rate mode,
                        rate_sensitivity.csv (lg stress against lg rate, m)
                          necksim --press heterogeneity --press curve --csv out
  --png DIR             render window.png, Chart1.png .. Chart4.png, Image1.png, Image2.png
                          necksim --press heterogeneity --png out
  --decimal-separator C the locale's decimal separator, '.' or ',' (applies from the start)
                          necksim --decimal-separator , --set 1,3=0,5 --press heterogeneity --press curve --press execute --summary
  --sweep NAME=VALUES   a parameter study: run the other options once per grid point (repeatable;
                        the grid is every combination, the last --sweep fastest). NAME is a value
                        cell's name or address C,R; VALUES a list 'a;b;c' (typed as given), a range
                        'from:to:count' or a log range 'from:to:count:log'. The point's values are
                        typed just before the first --press; needs --press execute and --results
                          necksim --sweep 'Heterogeneity=20;46' --sweep 'LoadingRate=0.5:1.5:3' --press heterogeneity --press curve --press execute --results table.csv
  --results FILE        the sweep's table: FILE.csv (RFC 4180) or FILE.jsonl (JSON Lines), one row
                        per repeat of each point's last Execute press, in grid order, described
                        by FILE-metadata.json beside it; without --sweep, the single run's table.
                        As the rows come they go to FILE.partial (the table so far, synced every
                        5 s) with FILE.partial.json (the study it belongs to); FILE is put in
                        place when the study is complete, and the two then go. One study at a
                        time writes FILE (FILE.partial.lock): a second is refused, exit 2
                          necksim --press heterogeneity --press curve --press execute --results one.csv
                          necksim --mode rate --set RepeatCount=2 --sweep 'Heterogeneity=0:60:4' --press profile --press curve --press execute --results table.jsonl
  --jobs N              run N points at a time (default: the processors this process may use)
                          necksim --jobs 2 --sweep 'LoadingRate=0.5;1.1' --press profile --press curve --press execute --results table.csv
  --shard I/K           run only the grid points whose index is I modulo K (0 <= I < K), for job
                        arrays; join the tables with --merge-results
                          necksim --shard 1/4 --sweep 'Heterogeneity=0:70:8' --press profile --press curve --press execute --results part-1.csv
  --resume              go on with a study that was stopped (Ctrl+C, a signal, a lost machine):
                        the complete rows of FILE.partial are kept, only the missing points run,
                        and FILE ends byte for byte as an uninterrupted run's. Give the same
                        options; a FILE.partial of another study (SweepId, shard, replicates or
                        columns differ) is refused, exit 2. Without FILE.partial the study starts
                        from its first point
                          necksim --sweep 'Heterogeneity=20;46' --press profile --press curve --press execute --results table.csv --resume
  --point-dir DIR       also write each point's whole state as DIR/point-0000123.json
                          necksim --sweep 'Heterogeneity=20;46' --press profile --press curve --press execute --results table.csv --point-dir points
  --point-outputs LIST  what --point-dir writes: json, csv (the charts under DIR/point-0000123/) or
                        json,csv
                          necksim --sweep 'Heterogeneity=20;46' --press profile --press curve --press execute --results table.csv --point-dir points --point-outputs json,csv
  --design KIND:N       a sampling design of N points over the --vary parameters (alone or at
                        every grid point of --sweep, the grid outermost): random (independent
                        draws), lhs (Latin hypercube: one point in each of the N strata of every
                        parameter) or sobol (the Sobol sequence after its all-zeros point); at most
                        1000000 points; needs --vary and --results. For necksim-sensitivity:
                        saltelli:N (the matrices A, B, AB1..ABk of N rows, a matrix column) and
                        morris:R[:LEVELS[:CANDIDATES]] (R trajectories on LEVELS levels, default 4,
                        the R most spread of CANDIDATES; trajectory and step columns)
                          necksim --set CycleLimit=300000 --set ElongationTarget=100 --design lhs:8 --vary 'Heterogeneity=uniform(10,80)' --seed 1 --press heterogeneity --press curve --press execute --results lhs.csv
  --vary NAME=DIST      a parameter of the design and its distribution (repeatable): uniform(a,b),
                        loguniform(a,b) (0 < a < b), normal(mu,sd), normal(mu,sd,low,high)
                        (truncated) or choice(a;b;c) (texts as typed). An integer cell draws the
                        whole numbers a..b of uniform(a,b) and loguniform(a,b) (the distribution
                        over [a, b+1) rounded down) and rounds a normal to the nearest
                          necksim --design random:4 --vary 'LoadingRate=loguniform(0.3,3)' --vary 'SectionCount=choice(30;40)' --press heterogeneity --press curve --press execute --results random.csv
  --seed S              the seed of the design's random numbers (the mt19937_64 engine; 0 to
                        2^63-1, default 0); the model's own random source is not touched
                          necksim --design lhs:4 --vary 'Heterogeneity=uniform(10,80)' --seed 7 --press heterogeneity --press curve --press execute --results seed7.csv
  --scramble            give a sobol or saltelli design a random digital shift from --seed
                          necksim --design sobol:4 --scramble --seed 3 --vary 'Heterogeneity=uniform(10,80)' --press heterogeneity --press curve --press execute --results sobol.csv
  --replicates K        run every point on K specimens: specimen k is the profile of the k-th
                        heterogeneity press (the script's first heterogeneity press is pressed k
                        times; specimen 1 is the single run's); the same specimens at every point
                        sharing SectionCount. The table gets a specimen column after point
                          necksim --set CycleLimit=300000 --set ElongationTarget=100 --sweep 'Heterogeneity=20;46' --replicates 3 --press heterogeneity --press curve --press execute --results replicates.csv
  --statistics OUT RESULTS...
                        the statistics of results tables over each point's specimens, one row per
                        point and repeat into OUT (.csv or .jsonl): counts and shares by stop code,
                        and per output n, mean, sd, 5/50/95 % quantiles and a 95 % interval of the
                        mean (t below 20 values, a percentile bootstrap of 2000 resamples, seed 0,
                        from 20 on); ElongationNeckRate: the Elongation of neck_rate runs only;
                        stands alone
                          necksim --statistics stats.csv part-0.csv part-1.csv
  --merge-results OUT FILE...
                        join the shard tables FILE... of one sweep into OUT in grid order;
                        refuses other sweeps' tables, a point found twice and a missing point;
                        stands alone
                          necksim --merge-results table.csv part-0.csv part-1.csv
  --summary             print a short summary of what was computed
                          necksim --press heterogeneity --press curve --press execute --summary
  --help                show this text
  --version             show the version; stands alone

Every output path is checked before anything runs. Each file is written to a temporary
.NAME.necksim-XXXXXX.tmp beside it and renamed over it only when complete, so a failed or
interrupted write leaves the previous file as it was (a replaced file keeps its permissions; a
symlink is followed; devices and pipes are written directly). The files of --csv and --png are
put in place all together or not at all. A press that ends with an error, and each output that
cannot be written, print one line on standard error. Ctrl+C (SIGINT) ends the running press at
the end of its cycle and still writes the outputs of what ran (a Ctrl+C while they are written
abandons them, keeping the previous files); SIGTERM removes the temporaries and ends at once.
A study's FILE.partial stays after Ctrl+C, SIGTERM, SIGKILL or a lost machine (which loses at
most its last 5 s of rows); --resume goes on from it.

Exit status:
  0    every pressed command ended normally and every output was written
  1    a pressed command ended with an error (the outputs are still written; in a sweep:
       a point did, its message in the table's Error column)
  2    usage error, or an output path that cannot be written: nothing is run
  3    an output (standard output included) could not be written
  130  interrupted by SIGINT (in a sweep the first one lets the running points finish, a
       second ends them; the table keeps the finished rows and ends with an "incomplete" line)
)";
  // The marker is both what the loop searches for and, by its length, what it cuts out. It must be
  // spelled exactly as in the text above: a differently spelled placeholder would not be found and
  // would be printed as it stands. The text uses it twice, under --list-parameters and under
  // --save-run, and further uses need no change here.
  const std::string_view marker = "{cells}";
  // Replaces every marker by the number of entries in BoardCells, so the help follows the table
  // when cells are added or removed. Each search resumes at the place of the last replacement; the
  // digits put there cannot contain the marker, so the loop moves forward and ends when find
  // reports npos. With a table of 12 entries, for example, "the {cells} value cells" becomes "the
  // 12 value cells": seven characters give way to two, the rest of the line moves left, and the
  // position is still within the text.
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
    text.replace(at, marker.size(), std::to_string(BoardCells.size()));
  return text;
}

}  // namespace necksim
