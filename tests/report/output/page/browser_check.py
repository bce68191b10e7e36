#!/usr/bin/env python3
# Opens a page in headless Chromium over the DevTools pipe, reports what it
# shows and every console error, uncaught exception or failed load, and saves
# a screenshot. Used by page_test; runs by hand too:
#   browser_check.py [--no-js] CHROMIUM file:///path/index.html shot.png [SCRIPT.js]
# SCRIPT.js holds one JavaScript expression, run once the page has loaded;
# when it gives a promise it is awaited. Each line of its value (a string)
# is printed as "RESULT line". --no-js opens the page with scripts disabled.
import base64
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 1280, 2000

# What the page holds once loaded: each inline SVG's drawn size and how many
# shapes it has (the plots', not the legend's samples), each image, the
# instance table's rows, sideways overflow.
PROBE = """JSON.stringify({
  svgs: [...document.querySelectorAll('svg')].filter(s => !s.parentElement.closest('svg, .legend')).map(s => {
    const r = s.getBoundingClientRect();
    return [Math.round(r.width), Math.round(r.height), s.querySelectorAll('path, use, text').length];
  }),
  imgs: [...document.images].map(i => [i.complete, i.naturalWidth, i.getAttribute('src')]),
  canvases: [...document.querySelectorAll('canvas')].map(c => {
    const r = c.getBoundingClientRect();
    return [Math.round(r.width), Math.round(r.height)];
  }),
  rows: document.querySelectorAll('table.instances tbody tr').length,
  overflow: document.documentElement.scrollWidth > window.innerWidth
})"""


class Browser:
    def __init__(self, chromium, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def wire():  # Chromium reads commands on fd 3 and answers on fd 4
            high_r, high_w = os.dup(to_browser_r), os.dup(from_browser_w)  # the pipes may sit on 3 or 4 already
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)

        args = [chromium, '--headless', '--disable-gpu', '--no-first-run', '--no-default-browser-check',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-dev-shm-usage', '--hide-scrollbars', '--force-device-scale-factor=1',
                '--user-data-dir=' + profile, '--window-size=%d,%d' % (WIDTH, HEIGHT),
                '--remote-debugging-pipe', 'about:blank']
        if os.geteuid() == 0:
            args.insert(1, '--no-sandbox')  # Chromium refuses to run as root with its sandbox
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=None if os.environ.get("BROWSER_CHECK_DEBUG") else subprocess.DEVNULL, close_fds=False, preexec_fn=wire)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b''
        self.next_id = 0
        self.events = []

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = session
        os.write(self.to_browser, json.dumps(message).encode() + b'\0')
        return self.next_id

    def receive(self, deadline):
        while b'\0' not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                raise TimeoutError('Chromium did not answer in time')
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise EOFError('Chromium closed the pipe')
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b'\0', 1)
        return json.loads(message)

    def call(self, method, params=None, session=None, deadline=None):
        wanted = self.send(method, params, session)
        while True:
            message = self.receive(deadline)
            if message.get('id') == wanted:
                if 'error' in message:
                    raise RuntimeError('%s: %s' % (method, message['error']))
                return message.get('result', {})
            self.events.append(message)

    def wait_for(self, method, deadline):
        for i, event in enumerate(self.events):
            if event.get('method') == method:
                return self.events.pop(i)
        while True:
            message = self.receive(deadline)
            if message.get('method') == method:
                return message
            self.events.append(message)

    def drain(self, seconds):
        end = time.monotonic() + seconds
        try:
            while True:
                self.events.append(self.receive(end))
        except TimeoutError:
            pass

    def close(self):
        try:
            self.send('Browser.close')
            self.process.wait(timeout=5)
        except Exception:
            self.process.kill()
            self.process.wait()


def problems(events):
    found = []
    for event in events:
        method, params = event.get('method'), event.get('params', {})
        if method == 'Runtime.exceptionThrown':
            details = params.get('exceptionDetails', {})
            found.append('exception: ' + details.get('exception', {}).get('description', details.get('text', '')))
        elif method == 'Runtime.consoleAPICalled' and params.get('type') in ('error', 'assert', 'warning'):
            found.append('console %s: %s' % (params['type'], ' '.join(str(a.get('value', a.get('description', '')))
                                                                     for a in params.get('args', []))))
        elif method == 'Log.entryAdded' and params.get('entry', {}).get('level') in ('error', 'warning'):
            entry = params['entry']
            found.append('log %s: %s %s' % (entry['level'], entry.get('text', ''), entry.get('url', '')))
        elif method == 'Network.loadingFailed':
            found.append('load failed: %s' % params.get('errorText', ''))
        elif method == 'Network.requestWillBeSent':
            url = params.get('request', {}).get('url', '')
            if not url.startswith(('file:', 'data:', 'about:')):
                found.append('network request: ' + url)
    return found


def main():
    args = sys.argv[1:]
    no_js = bool(args) and args[0] == '--no-js'
    if no_js:
        args = args[1:]
    if len(args) not in (3, 4):
        print('usage: browser_check.py [--no-js] CHROMIUM URL SCREENSHOT.png [SCRIPT.js]', file=sys.stderr)
        return 2
    chromium, url, shot = args[:3]
    script = open(args[3], encoding='utf-8').read() if len(args) == 4 else None
    profile = tempfile.mkdtemp(prefix='quorvex-chromium-')
    browser = Browser(chromium, profile)
    deadline = time.monotonic() + 25
    try:
        target = browser.call('Target.createTarget', {'url': 'about:blank'}, deadline=deadline)['targetId']
        session = browser.call('Target.attachToTarget', {'targetId': target, 'flatten': True},
                               deadline=deadline)['sessionId']
        for domain in ('Page', 'Runtime', 'Log', 'Network'):
            browser.call(domain + '.enable', session=session, deadline=deadline)
        browser.call('Emulation.setDeviceMetricsOverride',
                     {'width': WIDTH, 'height': HEIGHT, 'deviceScaleFactor': 1, 'mobile': False},
                     session=session, deadline=deadline)
        if no_js:
            browser.call('Emulation.setScriptExecutionDisabled', {'value': True}, session=session, deadline=deadline)
        browser.events.clear()
        browser.call('Page.navigate', {'url': url}, session=session, deadline=deadline)
        browser.wait_for('Page.loadEventFired', deadline)
        browser.drain(0.5)  # late console messages
        probe = browser.call('Runtime.evaluate', {'expression': PROBE, 'returnByValue': True},
                             session=session, deadline=deadline)
        state = json.loads(probe['result']['value'])
        if script is not None:
            outcome = browser.call('Runtime.evaluate', {'expression': script, 'returnByValue': True, 'awaitPromise': True},
                                   session=session, deadline=deadline)
            if 'exceptionDetails' in outcome:
                details = outcome['exceptionDetails']
                print('PROBLEM script: ' + details.get('exception', {}).get('description', details.get('text', '')).replace('\n', ' '))
            else:
                for line in str(outcome['result'].get('value', '')).split('\n'):
                    print('RESULT', line)
        picture = browser.call('Page.captureScreenshot', {'format': 'png'}, session=session, deadline=deadline)
        with open(shot, 'wb') as out:
            out.write(base64.b64decode(picture['data']))
        for svg in state['svgs']:
            print('SVG', *svg)
        for img in state['imgs']:
            print('IMG', int(img[0]), img[1], img[2])
            if not img[0] or img[1] == 0:
                print('PROBLEM image not shown:', img[2])
        for canvas in state['canvases']:
            print('CANVAS', *canvas)
        print('ROWS', state['rows'])
        print('OVERFLOW', int(state['overflow']))
        for problem in problems(browser.events):
            print('PROBLEM', problem.replace('\n', ' '))
        print('SCREENSHOT', shot)
        return 0
    except Exception as error:  # reported, not raised: the test shows it
        print('PROBLEM browser:', error)
        return 1
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
