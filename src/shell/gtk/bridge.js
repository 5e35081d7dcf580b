// Page side of the native shell, injected at document start into every
// top-level page. The native side wraps this file in a function whose
// parameters are `windowLabel`, the label of the page's window, and
// `renderingMode`, how the web views draw ("hardware": composited, where
// WebGL is fast; "software": no compositing, where WebGL must not be used),
// and `fontFamilies`, the names of the font families installed.
//
// window.__SHELL__:
//   label                         the window's label
//   rendering                     "hardware" or "software" (see above)
//   fonts                         the installed font families' names
//   windowDrag                    true: windows follow the pointer, so tabs can
//                                 be dragged out of and between windows
//   invoke(cmd, args?)            Promise of the command's JSON result; rejects
//                                 with the error text (a string)
//   listen(event, handler)        Promise of an unlisten function; the handler
//                                 gets {event, payload, windowLabel?} for events
//                                 to all windows and to this window
//   unlisten(event, handler)      removes every registration of handler
//   emit(event, payload?)         to all windows, this page's listeners included
//   emitTo(label, event, payload?) to the one window with that label
//   convertFileSrc(path)          URL that serves the file at an absolute path
//   setBackground(colour)         the page's background (a CSS colour), for the
//                                 window and web view under and before the page
//   readPrimarySelection()        Promise of the primary selection's text ("" when
//                                 none): a middle-click paste event carries the
//                                 clipboard's text here, not the selection's
//   readClipboardImage()          Promise of the clipboard's image as base64 PNG
//                                 ("" when none): a pasted image reaches the
//                                 page's paste event without its file
'use strict';

if (!window.__SHELL__) {
  const ipc = window.webkit.messageHandlers.ipc;
  const listeners = new Map(); // event name -> array of {handler}
  let superDown = false;

  const errorText = (e) =>
    e && typeof e === 'object' && typeof e.message === 'string' ? e.message : String(e);

  const invoke = (cmd, args) => {
    let message;
    try {
      message = JSON.stringify({ cmd: String(cmd), args: args == null ? {} : args });
    } catch (e) {
      return Promise.reject(errorText(e));
    }
    return ipc.postMessage(message).then(
      (reply) => {
        let envelope;
        try {
          envelope = JSON.parse(reply);
        } catch (e) {
          throw errorText(e);
        }
        if (Object.prototype.hasOwnProperty.call(envelope, 'err')) throw envelope.err;
        return envelope.ok;
      },
      (e) => {
        throw errorText(e);
      },
    );
  };

  const unlisten = (event, handler) => {
    const list = listeners.get(event);
    if (!list) return;
    const kept = list.filter((entry) => entry.handler !== handler);
    if (kept.length) listeners.set(event, kept);
    else listeners.delete(event);
  };

  const listen = (event, handler) => {
    if (typeof handler !== 'function') return Promise.reject('handler must be a function');
    const entry = { handler };
    const list = listeners.get(event);
    // Copy on write: a delivery in progress keeps iterating its own array.
    listeners.set(event, list ? [...list, entry] : [entry]);
    return Promise.resolve(() => {
      const current = listeners.get(event);
      if (!current) return;
      const kept = current.filter((e) => e !== entry);
      if (kept.length) listeners.set(event, kept);
      else listeners.delete(event);
    });
  };

  // Called by the native side with a batch of events, in order. A listener
  // that cannot keep up (a terminal behind a flood) returns a promise: its
  // event is held (the answer lists the held events, as JSON) until the
  // native side's `__released` for it completes, when the promises settle but
  // never later than the limit, so that one stuck listener cannot hold its
  // event for good. Other events go on meanwhile.
  const HOLD_LIMIT_MS = 1000;
  const holds = new Map(); // event name -> promise of its release
  const deliver = (batch) => {
    let waits = null; // event name -> promises
    for (const item of batch) {
      const list = listeners.get(item[0]);
      if (!list) continue;
      for (const entry of list) {
        const message = { event: item[0], payload: item[1] };
        if (item.length > 2) message.windowLabel = item[2];
        try {
          const answer = entry.handler(message);
          if (answer && typeof answer.then === 'function') {
            waits = waits || new Map();
            if (!waits.has(item[0])) waits.set(item[0], []);
            waits.get(item[0]).push(answer);
          }
        } catch (e) {
          console.error('event handler for', item[0], 'failed:', e);
        }
      }
    }
    if (!waits) return undefined;
    for (const [event, promises] of waits) {
      holds.set(event, new Promise((resolve) => {
        const timer = setTimeout(resolve, HOLD_LIMIT_MS);
        Promise.allSettled(promises).then(() => {
          clearTimeout(timer);
          resolve();
        });
      }));
    }
    return JSON.stringify([...waits.keys()]);
  };
  const released = (event) => {
    const release = holds.get(event);
    holds.delete(event);
    return release;
  };

  // WebKitGTK reports only the Meta modifier as metaKey. Super counts as Meta
  // here, so that shortcuts written for metaKey work. The page's own Super key
  // events keep the state in order with the other keys; the native side
  // reports a Super that was already held when the window got focus.
  const isSuper = (e) => e.key === 'Super' || e.code === 'OSLeft' || e.code === 'OSRight';
  addEventListener('keydown', (e) => { if (isSuper(e)) superDown = true; }, true);
  addEventListener('keyup', (e) => { if (isSuper(e)) superDown = false; }, true);
  addEventListener('blur', () => { superDown = false; });
  const metaKey = Object.getOwnPropertyDescriptor(KeyboardEvent.prototype, 'metaKey');
  if (metaKey && metaKey.get) {
    Object.defineProperty(KeyboardEvent.prototype, 'metaKey', {
      configurable: true,
      enumerable: metaKey.enumerable,
      get() {
        return superDown || metaKey.get.call(this);
      },
    });
  }
  const getModifierState = KeyboardEvent.prototype.getModifierState;
  KeyboardEvent.prototype.getModifierState = function (key) {
    return (superDown && key === 'Meta') || getModifierState.call(this, key);
  };

  // The edit keys an application menu would own run as the web view's editing
  // commands when the page leaves them alone: Super with C, X, V, A, Z and
  // Shift+Z, and Ctrl+Shift+C (in a terminal Ctrl+C interrupts). The decision
  // waits for the end of the event's way: a listener added to the window
  // during capture runs after every listener the page has there.
  const editHandler = window.webkit.messageHandlers.edit;
  const editCommand = (e) => {
    const key = e.key.length === 1 ? e.key.toLowerCase() : '';
    if (e.ctrlKey && e.shiftKey && !e.altKey && !e.metaKey) return key === 'c' ? 'Copy' : null;
    if (!e.metaKey || e.ctrlKey || e.altKey) return null;
    if (e.shiftKey) return key === 'z' ? 'Redo' : null;
    return { c: 'Copy', x: 'Cut', v: 'Paste', a: 'SelectAll', z: 'Undo' }[key] || null;
  };
  let pendingEdit = null;
  addEventListener('keydown', (e) => {
    if (pendingEdit) removeEventListener('keydown', pendingEdit);
    pendingEdit = null;
    const command = e.isTrusted && editHandler ? editCommand(e) : null;
    if (!command) return;
    const finish = (seen) => {
      removeEventListener('keydown', finish);
      pendingEdit = null;
      if (seen !== e || e.defaultPrevented) return;
      e.preventDefault();
      editHandler.postMessage(command);
    };
    pendingEdit = finish;
    addEventListener('keydown', finish);
  }, true);

  const hidden = (value) => ({ value, enumerable: false, writable: false, configurable: false });
  const shell = Object.create(null, {
    label: { value: windowLabel, enumerable: true },
    rendering: { value: renderingMode, enumerable: true },
    fonts: { value: Object.freeze(fontFamilies), enumerable: true },
    windowDrag: { value: true, enumerable: true },
    invoke: { value: invoke, enumerable: true },
    listen: { value: listen, enumerable: true },
    unlisten: { value: unlisten, enumerable: true },
    emit: {
      value: (event, payload) =>
        invoke('plugin:event|emit', { event, payload: payload === undefined ? null : payload }),
      enumerable: true,
    },
    emitTo: {
      value: (label, event, payload) =>
        invoke('plugin:event|emit_to', {
          target: label,
          event,
          payload: payload === undefined ? null : payload,
        }),
      enumerable: true,
    },
    convertFileSrc: {
      value: (path) => 'asset://localhost/' + encodeURIComponent(path),
      enumerable: true,
    },
    setBackground: {
      value: (colour) => window.webkit.messageHandlers.background.postMessage(String(colour)),
      enumerable: true,
    },
    readPrimarySelection: {
      value: () =>
        window.webkit.messageHandlers.selection
          .postMessage('')
          .then((text) => (typeof text === 'string' ? text : '')),
      enumerable: true,
    },
    readClipboardImage: {
      value: () =>
        window.webkit.messageHandlers.clipboardImage
          .postMessage('')
          .then((png) => (typeof png === 'string' ? png : '')),
      enumerable: true,
    },
    __deliver: hidden(deliver),
    __released: hidden(released),
    __setSuper: hidden((down) => {
      superDown = !!down;
    }),
  });
  Object.defineProperty(window, '__SHELL__', {
    value: Object.freeze(shell),
    enumerable: false,
    writable: false,
    configurable: false,
  });
}
