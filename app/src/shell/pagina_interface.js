// window.shell: the page's interface to the application, injected before
// the page's own script runs. Calls travel as JSON text to the message
// handler "zyl"; the shell answers through window.__zylShell, once for
// each id. What the page supplies travels as JSON text of its own inside
// that message, so that the message and its id can always be read, even
// when a value in it cannot be decoded (a lone surrogate in a string).
(() => {
  'use strict';
  if (window.shell) return;
  const wachtend = new Map();
  const luisteraars = new Map();
  let volgende = 1;
  // `bouw` makes the message; what it throws rejects the call.
  const vraag = (bouw) => new Promise((resolve, reject) => {
    const id = volgende++;
    wachtend.set(id, { resolve, reject });
    try {
      window.webkit.messageHandlers.zyl.postMessage(JSON.stringify({ ...bouw(), id }));
    } catch (fout) {
      wachtend.delete(id);
      reject(String(fout));
    }
  });
  const bytesVan = (w) => {
    if (w instanceof ArrayBuffer) return new Uint8Array(w);
    if (ArrayBuffer.isView(w)) return new Uint8Array(w.buffer, w.byteOffset, w.byteLength);
    return null;
  };
  const shell = {
    invoke(commando, argumenten = {}) {
      return vraag(() => {
        // No command's name holds a lone surrogate: as U+FFFD such a name
        // is still one that is not found.
        const naam = String(commando).toWellFormed();
        const bytes = bytesVan(argumenten);
        return bytes
          ? { soort: 'invoke', commando: naam, ruw: Array.from(bytes) }
          : { soort: 'invoke', commando: naam, argumenten: JSON.stringify(argumenten) };
      });
    },
    listen(naam, handler) {
      naam = String(naam);
      if (!luisteraars.has(naam)) luisteraars.set(naam, new Set());
      const lijst = luisteraars.get(naam);
      const eigen = (event) => handler(event);
      lijst.add(eigen);
      return Promise.resolve(() => { lijst.delete(eigen); });
    },
    dialog: Object.freeze({
      open(opties = {}) { return vraag(() => ({ soort: 'dialoog', opties: JSON.stringify(opties) })); },
    }),
  };
  const intern = {
    antwoord(id, gelukt, waarde) {
      const w = wachtend.get(id);
      if (!w) return;
      wachtend.delete(id);
      (gelukt ? w.resolve : w.reject)(waarde);
    },
    event(naam, payload) {
      const lijst = luisteraars.get(naam);
      if (!lijst) return;
      for (const handler of [...lijst]) {
        // A failing handler must not stop the deliveries that follow it.
        try { handler({ event: naam, payload }); } catch (fout) { setTimeout(() => { throw fout; }); }
      }
    },
  };
  Object.defineProperty(window, 'shell', { value: Object.freeze(shell), enumerable: true });
  Object.defineProperty(window, '__zylShell', { value: Object.freeze(intern) });
})();
