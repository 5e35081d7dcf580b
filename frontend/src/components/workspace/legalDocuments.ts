// The two documents the terms screen links to, as HTML.

export const TERMS_OF_USE_HTML = `
<h1>Terms of Use</h1>
<p class="legal-updated">Last updated: December 1, 2026</p>
<h2>1. Acceptance</h2>
<p>By installing or using QuillPane you agree to these terms. If you do not agree, do not use the application.</p>
<h2>2. License</h2>
<p>You may install and use QuillPane on computers you own or control, for personal or commercial work. You may not sell the application itself or remove its notices.</p>
<h2>3. Your content</h2>
<p>Projects, notes, layouts and settings you create stay on your device and remain yours. QuillPane runs the commands you type in your own shell, with your own permissions; you are responsible for what they do.</p>
<h2>4. Updates</h2>
<p>QuillPane may check for new versions and, when you allow it, download and install them.</p>
<h2>5. No warranty</h2>
<p>The application is provided "as is", without warranty of any kind. To the extent the law allows, no one involved in making it is liable for any damage arising from its use.</p>
<h2>6. Changes</h2>
<p>These terms may change with new versions. Continuing to use the application after a change means you accept the new terms.</p>
`;

export const PRIVACY_POLICY_HTML = `
<h1>Privacy Policy</h1>
<p class="legal-updated">Last updated: December 1, 2026</p>
<h2>1. What stays on your device</h2>
<p>Your projects, groups, notes, attachments, layouts, window positions and settings are stored in a database in your user data folder. Nothing of it is sent anywhere.</p>
<h2>2. No telemetry</h2>
<p>QuillPane collects no usage statistics, crash reports or analytics, and contains no tracking of any kind.</p>
<h2>3. Network requests</h2>
<p>The application contacts the network only to check for updates and to fetch release notes or community themes, and these requests carry no personal data beyond what any web request reveals (such as your IP address).</p>
<h2>4. Third parties</h2>
<p>Links you open from a terminal open in your browser and are subject to the policies of the sites you visit.</p>
<h2>5. Contact</h2>
<p>Questions about this policy can be raised through the project's issue tracker.</p>
`;
