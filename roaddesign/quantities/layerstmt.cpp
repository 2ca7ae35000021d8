/*
 * Reads the layer columns of a chainage range, computes the statement as finished texts and puts
 * them into a grid. The three steps run in that order and share only plain data: readLayerRows
 * gives the rows, makeLayerStatement the cells, fillLayerGrid the display. Rows must arrive in
 * chainage order, since distances and mean areas come from each row and the one before it.
 */
#include "roaddesign/quantities/layerstmt.h"

#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace road {

LayerStatement makeLayerStatement(const std::vector<LayerRow>& rows) {
  LayerStatement s;
  std::vector<int> layers;  // the layer numbers of the groups
  std::vector<std::string> names;
  // Layers outside and rows inside put the groups in layer order, whichever layer starts first
  // along the road; the break keeps one group per layer.
  for (int k = 0; k < kLayers; ++k)
    for (const LayerRow& r : rows)
      if (r.inUse[static_cast<size_t>(k)]) {
        layers.push_back(k);
        names.push_back(r.names[static_cast<size_t>(k)]);
        break;
      }
  s.groups = static_cast<int>(layers.size());
  const size_t cols = 3 + 3 * layers.size();
  std::vector<std::string> h0 = {"SNo", "Chn.", "Dist."}, h1(3);
  for (const std::string& n : names) {
    // The name stands in all three columns of its group, so that fillLayerGrid can merge them into
    // one heading.
    h0.insert(h0.end(), {n, n, n});
    h1.insert(h1.end(), {"Area", "Mean", "Qty."});
  }
  s.cells.push_back(std::move(h0));
  s.cells.push_back(std::move(h1));

  const clsVarnokG2& g2 = objG2();
  double prevChn = 0, totalDist = 0;
  std::vector<float> prevArea(layers.size(), 0.0f);
  std::vector<double> totalQty(layers.size(), 0.0);
  for (size_t i = 0; i < rows.size(); ++i) {
    const LayerRow& r = rows[i];
    std::vector<std::string> row(cols);
    row[0] = std::to_string(i + 1);
    row[1] = r.chn;
    std::string chn = r.chn;
    const double c = g2.StoF(chn);
    const double d = c - prevChn;
    if (i > 0) {
      row[2] = g2.Fm2(static_cast<float>(d));
      totalDist += d;
    } else {
      row[2] = "--";
    }
    for (size_t j = 0; j < layers.size(); ++j) {
      const size_t k = static_cast<size_t>(layers[j]);
      const float a = r.inUse[k] ? r.areas[k] : 0.0f;
      row[3 + 3 * j] = g2.Fm3(a);
      if (i > 0) {
        // With areas 2 and 3 at chainages ten metres apart the mean is 2.5 and the quantity 25. If
        // the layer is not in use ten metres further on, the area there is 0, the mean 1.5 and the
        // quantity 15.
        const float mean = (prevArea[j] + a) / 2.0f;
        row[4 + 3 * j] = g2.Fm3(mean);
        row[5 + 3 * j] = g2.Fm3(static_cast<float>(static_cast<double>(mean) * d));
        totalQty[j] += vb::Val(row[5 + 3 * j]);
      } else {
        row[4 + 3 * j] = row[5 + 3 * j] = "--";
      }
      prevArea[j] = a;
    }
    prevChn = c;
    s.cells.push_back(std::move(row));
  }
  std::vector<std::string> total(cols);
  total[1] = "Total";
  total[2] = vb::CStr(totalDist);
  for (size_t j = 0; j < layers.size(); ++j) total[5 + 3 * j] = g2.Fm3(static_cast<float>(totalQty[j]));
  s.cells.push_back(std::move(total));
  return s;
}

std::vector<LayerRow> readLayerRows(dao::Database& db, const std::string& from, const std::string& to) {
  std::string columns = "Chn";
  for (int k = 0; k < kLayers; ++k) {
    // The reading loop finds columns by position: layer k starts at 1 + 3k, so L2, L2n and L2a are
    // columns 7, 8 and 9. A column added here shifts those numbers.
    const std::string l = "L" + std::to_string(k);
    columns += ", " + l + ", " + l + "n, " + l + "a";
  }
  dao::Recordset rs =
      db.openQuery("SELECT " + columns + " FROM NLay WHERE Chn >= ? AND Chn <= ? ORDER BY Chn", {from, to});
  std::vector<LayerRow> rows;
  for (; !rs.eof(); rs.moveNext()) {
    LayerRow r;
    const dao::Value chn = rs.get(0);
    r.chn = chn.isNull() ? std::string() : chn.toText();
    for (int k = 0; k < kLayers; ++k) {
      const size_t u = static_cast<size_t>(k);
      const dao::Value use = rs.get(1 + 3 * k), name = rs.get(2 + 3 * k), area = rs.get(3 + 3 * k);
      r.inUse[u] = !use.isNull() && use.toBool();
      r.names[u] = name.isNull() ? std::string() : name.toText();
      r.areas[u] = area.isNull() ? 0.0f : area.toFloat();
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

void fillLayerGrid(forms::FlexGrid& grid, const LayerStatement& s) {
  const int rows = static_cast<int>(s.cells.size());
  const int cols = 3 + 3 * s.groups;
  // Shrinking to the fixed rows first discards the old data rows. A statement has at least three
  // rows, two headings and the total, so two fixed rows fit.
  grid.setRows(grid.fixedRows());
  grid.setRows(rows);
  grid.setCols(cols);
  grid.setFixedRows(2);
  for (int c = 0; c < cols; ++c) grid.setColWidth(c, c == 0 ? 650 : c == 1 ? 1100 : 700);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      grid.setTextMatrix(r, c, s.cells[static_cast<size_t>(r)][static_cast<size_t>(c)]);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < cols; ++c) {
      grid.setCellFontBold(r, c, true);
      grid.setCellAlignment(r, c, forms::AlignCenterCenter);
    }
  grid.setMergeCells(forms::MergeMode::Free);
  grid.setMergeRow(0, true);
}

}  // namespace road
