// SheetJS peer of the sheet benchmark: node sheetjs_peer.js PATH prints the seconds it took to read
// every cell as text and as number; exits with 3 when the xlsx package is not installed.
let XLSX;
try { XLSX = require('xlsx'); } catch (e) { process.exit(3); }
const start = process.hrtime.bigint();
const wb = XLSX.readFile(process.argv[2], { dense: false });
let total = 0;
for (const name of wb.SheetNames) {
  const rows = XLSX.utils.sheet_to_json(wb.Sheets[name], { header: 1, raw: true });
  for (let r = 1; r < rows.length; ++r)
    for (const v of rows[r]) total += String(v).length + (Number(v) || 0);
}
console.log((Number(process.hrtime.bigint() - start) / 1e9).toFixed(6));
