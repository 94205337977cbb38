// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/ReferenceTables.h"

#include <iterator>

#include "platform/Errors.h"

namespace tracinor {
namespace {

// clang-format off
const char* const kDeflexionsCells[] = {
    "Param\xE8""tres", "Enfants", "Hommes", "Femmes",
    "Amplitude de l'  onde P en DII", "< 2,5 mm", "< 2,5 mm", "< 2,5 mm",
    "Amplitude de l'  onde P en V1 V2", "< 2,0 mm", "< 2,0 mm", "< 2,0 mm",
    "Dur\xE9""e de l' onde P", "< 120 ms", "< 120 ms", "< 120 ms",
    "Axe de l' onde P", "0 \xE0"" + 80\xB0""", "0 \xE0"" + 80\xB0""", "0 \xE0"" + 80\xB0""",
    "Amplitude de l' onde Q", "< 7 mm ", "< 3 mm ", "< 3 mm ",
    "Amplitude de l' onde Q", "< 25 % onde R", "< 25 % onde R", "< 25 % onde R",
    "Dur\xE9""e de l' onde Q", "< 40 ms", "< 40 ms", "< 40 ms",
    "D\xE9""flexion intrins\xE9""co\xEF""de en V1 V2", "< 25 ms", "< 40 ms", "< 40 ms",
    "D\xE9""flexion intrins\xE9""co\xEF""de en V5 V6", "< 40 ms ", "< 60 ms", "< 60 ms",
    "Amplitude de l' onde R en D1", "< 15 mm", "< 15 mm", "< 15 mm",
    "Amplitude de l' onde R en D2", "< 23 mm", "< 23 mm", "< 23 mm",
    "Amplitude de l' onde R en D3", "< 21 mm", "< 18 mm", "< 18 mm",
    "Amplitude de l' onde R en VL", "< 15 mm", "< 12 mm", "< 12 mm",
    "Amplitude de l' onde R en VF", " ", "< 21 mm", "< 21 mm",
    "Amplitude de l' onde R en V1", "< 19 mm", "< 6 mm", "< 6 mm",
    "Amplitude de l' onde R en V5", "< 27 mm", "< 27 mm", "< 27 mm",
    "Amplitude de l' onde R en V6", "< 26 mm", "< 26 mm", "< 26 mm",
    "Amplitude de l' onde R en V7", " ", "< 21 mm", "< 21 mm",
    "Amplitude de l' onde S en D1", " ", "< 7 mm", "< 7 mm",
    "Amplitude de l' onde S en D3", " ", "< 12 mm", "< 12 mm",
    "Amplitude de l' onde S en VL", " ", "< 15 mm", "< 15 mm",
    "Amplitude de l' onde S en VF", " ", "< 11 mm", "< 11 mm",
    "Amplitude de l' onde S en V1", " ", "< 21 mm", "< 21 mm",
    "Amplitude de l' onde S en V2", " ", "< 26 mm", "< 26 mm",
    "Amplitude de l' onde S en V5", " ", "< 11 mm", "< 11 mm",
    "Amplitude de l' onde S en V6", " ", "< 10 mm", "< 10 mm",
    "Rapport R/S en V1", "variable ", "< 1", "< 1",
    "Rapport R/S en V5", "> 1 ", "> 1", "> 1",
    "Rapport R/S en V6", "> 2", "> 2", "> 2",
    "Dur\xE9""e du complexe QRS", "60 - 80 ms", "60 - 100 ms", "60 - 100 ms",
    "Axe moyen de QRS", "- 30\xB0"" \xE0"" + 110\xB0"" ", "- 30\xB0"" \xE0"" + 90\xB0""", "- 30\xB0"" \xE0"" + 90\xB0""",
    "Amplitude de l' onde T en D1 D2 D3", "< 6 mm", "< 6 mm", "< 6 mm",
    "Amplitude de l' onde T en VL VF", "< 5 mm", "< 5 mm", "< 5 mm",
    "Amplitude de l' onde T en V1 V2 V3 V4", "< 10 mm", "< 10 mm", "< 10 mm",
    "Amplitude de l' onde T en V6", "< 5 mm", "< 5 mm", "< 5 mm",
    "Amplitude de l' onde T", "< 50 % onde R", "< 50 % onde R", "< 50 % onde R",
    "Dur\xE9""e de l' onde T", "< 180 ms", "< 200 ms", "< 200 ms",
    "Amplitude de l' onde U", "< 3 mm", "< 3 mm", "< 3 mm",
};

// Cells run row by row, four to a row, header first. "Intervalle PR" is row 3, so its "Hommes"
// cell (column 2) is at 3 * 4 + 2 = 14: "120 - 200 ms".
const char* const kIntervallesCells[] = {
    "Param\xE8""tres", "Enfants", "Hommes", "Femmes",
    "Intervalle PP", "500 - 750 ms", "600 - 1000 ms", "600 - 1000 ms",
    "Fr\xE9""quence cardiaque", "80 - 120 bats/min", "60 - 100 bats/min", "60 - 100 bats/min",
    "Intervalle PR", "100 - 170 ms", "120 - 200 ms", "120 - 200 ms",
    "Segment PQ", "< 60 ms", "< 80 ms", "< 80 ms",
    "Segment ST", "< 120 ms ", "< 160 ms", "< 160 ms",
    "Intervalle QT corrig\xE9""", "310 - 380 ms ", "350 - 440 ms", "350 - 460 ms",
    "Rapport QT/Qtc", "< 10 %", "< 10 %", "< 10 %",
};

// A dash fills the "Enfants" column where a row gives no limit for children. The place must be
// filled, since cells are found by position alone: leaving one out would shift all the cells after
// it.
const char* const kIndicesCells[] = {
    "Param\xE8""tres", "Enfants", "Hommes", "Femmes",
    "Indice de Blondeau Heller", "< 45 mm", "< 35 mm", "< 35 mm",
    "Indice de Chou", "-", "< 45 mm", "< 45 mm",
    "Indice de Cornell", "< 28 mm", "< 28 mm", "< 20 mm",
    "Indice de Goodwin", "-", "< 35 mm", "< 35 mm",
    "Indice de Grant", "-", "< 40 mm", "< 40 mm",
    "Indice de Gubner Ungerleider", "-", "< 25 mm", "< 25 mm",
    "Indice de Len\xE8""gre", "-", "< 25 mm", "< 25 mm",
    "Indice de Lepeschkin", "-", "< 30 mm", "< 30 mm",
    "Indice de Lewis", "-", "< 17 mm", "< 17 mm",
    "Indice de Mcphie", "-", "< 40 mm", "< 40 mm",
    "Indice de Morris", "< 45 mm", "< 35 mm", "< 35 mm",
    "Indice de Simonson", "-", "< 33 mm", "< 33 mm",
    "Indice de Sokolow Lyon", "< 45 mm", "< 35 mm", "< 35 mm",
    "Indice de White Bock", "-", "< 17 mm", "< 17 mm",
    "Indice de Wolff", "-", "< 30 mm", "< 30 mm",
};

// Two columns here, and each text opens with a blank that belongs to the cell. Literals are split
// after a hexadecimal escape because the escape takes in every hex digit that follows: in
// "d\xE9""but" the b would otherwise be read as part of the number.
const char* const kDictionnaireCells[] = {
    " Param\xE8""tres", " Interpr\xE9""tation",
    " Onde P", " onde correspondant \xE0"" la contraction des oreillettes",
    " Intervalle PR", " intervalle entre le d\xE9""but de l' onde P et le d\xE9""but du complexe QRS",
    " Segment PQ", " intervalle entre la fin de l' onde P et le d\xE9""but du complexe QRS",
    " Complexe QRS", " complexe correspondant \xE0"" la d\xE9""polarisation ventriculaire",
    " Onde Q", " onde n\xE9""gative initiale du complexe QRS",
    " Onde R", " premi\xE8""re onde positive du complexe QRS",
    " Onde S", " onde n\xE9""gative qui suit l' onde R",
    " Axe \xE9""lectrique du coeur", " axe moyen du complexe QRS dans le plan frontal",
    " Segment ST", " segment compris entre la fin du complexe QRS et le d\xE9""but de l' onde T",
    " Point J", " point correspondant \xE0"" la jonction ST",
    " Onde T", " onde de la phase terminale de la repolarisation ventriculaire",
    " Intervalle QT", " intervalle entre le d\xE9""but du complexe QRS et la fin de l' onde T",
    " Intervalle QT corrig\xE9""", " intervalle QT corrig\xE9"" en fonction de la fr\xE9""quence cardiaque",
    " Onde U", " onde positive inconstante observ\xE9""e apr\xE8""s l' onde T",
};
// clang-format on

static_assert(std::size(kDeflexionsCells) == 4 * 39);
// Eight rows of four, 32 cells. A forgotten comma would join two neighbouring literals and leave
// 31, which stops the build here; without the check the constructor would read past the end of the
// array. Two cells swapped by mistake still pass.
static_assert(std::size(kIntervallesCells) == 4 * 8);
static_assert(std::size(kIndicesCells) == 4 * 16);
// These sizes are written again in Table(), so adding a row means changing both places.
static_assert(std::size(kDictionnaireCells) == 2 * 15);

} // namespace

// Copies columns * rows strings out of the array and does not keep the pointer. Nothing is checked
// here: the caller must pass at least that many valid strings, 4 * 39 = 156 for table 1.
ReferenceTable::ReferenceTable(int number, int columns, int rows, const char* const* cells)
    : number_(number), columns_(columns), rows_(rows), cells_(cells, cells + columns * rows) {}

// The reference points into the table's own storage and lasts as long as the table; for those
// handed out by Table(), until the program ends.
const std::string& ReferenceTable::Cell(int column, int row) const {
    // Column and row are checked separately because a bad column can still give an index inside
    // the vector: in a table of four columns, (4, 0) would come out as index 4, the first cell of
    // row 1. Negative values must be stopped before the casts below turn them into huge ones.
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_)
        throw Error("Cell (" + std::to_string(column) + ", " + std::to_string(row) +
                    ") is outside the table");
    // Both factors are widened before the multiplication. In table 4, column 1 of row 2 is 2 * 2 +
    // 1 = 5, the explanation of " Intervalle PR".
    return cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) +
                  static_cast<size_t>(column)];
}

const ReferenceTable& Table(int number) {
    // All four tables are built together at the first call, whichever number is asked for, and
    // then shared. Being local to the function, they are also ready for a caller that runs during
    // static initialisation. Their order matters: the lookup goes by position and does not consult
    // Number().
    static const ReferenceTable tables[] = {
        ReferenceTable(1, 4, 39, kDeflexionsCells),
        ReferenceTable(2, 4, 8, kIntervallesCells),
        ReferenceTable(3, 4, 16, kIndicesCells),
        ReferenceTable(4, 2, 15, kDictionnaireCells),
    };
    // Numbers start at 1, so 0 has to be refused before the subtraction below makes it -1.
    if (number < 1 || number > 4) throw Error("No table " + std::to_string(number));
    return tables[number - 1];
}

} // namespace tracinor
