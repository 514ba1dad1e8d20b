// exceljs peer of the sheet benchmark: node exceljs_peer.js PATH reads every cell of an .xlsx with
// the streaming reader, as text and as number, and prints the seconds it took; exits with 3 when
// the exceljs package is not installed.
let ExcelJS;
try { ExcelJS = require('exceljs'); } catch (e) { process.exit(3); }
(async () => {
  const start = process.hrtime.bigint();
  let total = 0;
  const reader = new ExcelJS.stream.xlsx.WorkbookReader(process.argv[2], {
    sharedStrings: 'cache', hyperlinks: 'ignore', styles: 'ignore', worksheets: 'emit' });
  for await (const sheet of reader) {
    let first = true;
    for await (const row of sheet) {
      if (first) { first = false; continue; }
      for (const v of row.values) if (v !== undefined) total += String(v).length + (Number(v) || 0);
    }
  }
  console.log((Number(process.hrtime.bigint() - start) / 1e9).toFixed(6));
})();
